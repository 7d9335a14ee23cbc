/*
 * Runs the game binary as a child process for the tests and reads back what it leaves behind.
 * GameProcess runs it alongside the test, steered by signals and watched through its log file,
 * while RunProgram blocks until the exit and captures both output streams. A child can be reaped
 * only once, so WaitForExit keeps the wait status in status_, which later waits and the destructor
 * consult.
 */
#include "tests/e2e/game_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace game::e2e {
namespace {
constexpr auto kPoll = std::chrono::milliseconds(20);

bool Before(std::chrono::steady_clock::time_point deadline) { return std::chrono::steady_clock::now() < deadline; }

// The cast is needed because fractional seconds do not convert implicitly to the clock's whole
// ticks.
std::chrono::steady_clock::time_point After(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}
}  // namespace

GameProcess::GameProcess(const std::vector<std::string>& args, const Environment& env) {
  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> argStrings;
  argStrings.emplace_back(CORVANE_GAME_BINARY);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argStrings, which must be complete by now: adding to it later could
  // move the strings. The same holds for envp and envStrings.
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    // The '=' is part of the comparison, so overriding HOME drops "HOME=/a" but keeps
    // "HOMEDIR=/b".
    for (const auto& [name, value] : env) replaced = replaced || entry.substr(0, name.size() + 1) == name + "=";
    if (!replaced) envStrings.emplace_back(entry);
  }
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The test runner may ignore or block signals; the game must see them as a user's shell gives them.
    sigset_t none;
    // Blocked and ignored signals both survive execve, so they have to be reset on this side of
    // it.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
}

GameProcess::~GameProcess() {
  // A status already stored means the child was reaped and its pid may belong to another process.
  // Otherwise it is killed and waited for, so no zombie remains.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

void GameProcess::Signal(int signo) const { ::kill(pid_, signo); }

bool GameProcess::WaitForLog(const std::filesystem::path& log, std::string_view text, double seconds) {
  const auto deadline = After(seconds);
  while (Before(deadline)) {
    if (ReadFile(log).find(text) != std::string::npos) return true;
    // The child may write the text and exit just after the read above, so its exit calls for one
    // last look at the log.
    if (WaitForExit(0.0)) return ReadFile(log).find(text) != std::string::npos;
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

// Gives the raw wait status, to be decoded with WIFEXITED and its kin, or nothing if the child
// still runs at the deadline.
std::optional<int> GameProcess::WaitForExit(double seconds) {
  const auto deadline = After(seconds);
  while (!status_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      break;
    }
    // Tested after the probe, so a wait of 0 seconds still checks the child once.
    if (!Before(deadline)) break;
    std::this_thread::sleep_for(kPoll);
  }
  return status_;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
  const std::filesystem::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  std::vector<std::string> argStrings{CORVANE_GAME_BINARY};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // Files, unlike pipes, cannot fill up and stall the child while the parent sits in waitpid.
    std::FILE* o = std::freopen(out.c_str(), "w", stdout);
    std::FILE* e = std::freopen(err.c_str(), "w", stderr);
    if (!o || !e) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ProgramRun r;
  int status = 0;
  // A failed fork or a death by signal leaves exitCode at its initial value.
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

// A file that cannot be opened reads as empty, which lets WaitForLog poll a log that does not
// exist yet.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lines come back in order without their newline; a last line lacking one still counts.
std::vector<std::string> LinesWith(const std::string& text, std::string_view part) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace game::e2e
