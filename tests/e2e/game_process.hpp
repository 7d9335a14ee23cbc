#pragma once
// The real executable (corvane-game) as a child process, for what only a whole process shows: signals,
// the exit status, what is on disk after it ended. The child is killed and reaped if still running when
// the object goes.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::e2e {

class GameProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts corvane-game with `args` (after the program name) and `env` added to this environment; its
  // console output goes nowhere (tests read the --log-file). Throws std::runtime_error if it cannot.
  explicit GameProcess(const std::vector<std::string>& args, const Environment& env = {});
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  void Signal(int signo) const;
  // Waits (at most `seconds` of real time) until the file `log` holds `text`; false when it never does
  // or the child ends first.
  bool WaitForLog(const std::filesystem::path& log, std::string_view text, double seconds);
  // Waits (at most `seconds`) for the child to end: its wait status (see <sys/wait.h>), or nullopt.
  std::optional<int> WaitForExit(double seconds);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A run of the game to its end: exit code (-1 when it did not exit normally), standard output and error.
struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};
// Runs corvane-game with `args` (no shell in between) and waits for it; its output goes through files in
// `scratch`.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch);

// The whole file, empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// The lines of `text` that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, std::string_view part);

}  // namespace game::e2e
