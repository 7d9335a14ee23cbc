/*
 * Creates, fills and removes the temporary directories that content tests use as throw-away roots,
 * with names made from the process id and a counter.
 */
#include "tests/engine/content/content_fixture.hpp"

#include <atomic>
#include <unistd.h>

namespace engine::testing {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("corvane-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids are reused, so a folder left by an earlier run may carry this name; its files must
  // not leak into the test.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
  auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace engine::testing
