#pragma once
// Runs a piece of a test in a forked child that file permission bits bind. Tests may run as root, whom
// read-only bits do not stop: there the child first becomes the unprivileged user 65534 ("nobody"), so a
// place made read-only with chmod really refuses its writes.

#include <functional>
#include <string>
#include <vector>

namespace engine::testing {

struct ChildResult {
  // Empty unless the child could not give up root's rights; the test should then skip with it.
  std::string skipReason;
  // What `body` returned; empty when the child died before reporting.
  std::string report;
  // The child's wait status.
  int status = 0;

  // The report, line by line.
  std::vector<std::string> ReportLines() const;
};

// `body` runs in the child (test assertions there reach no one: it reports through its text instead).
ChildResult RunUnprivileged(const std::function<std::string()>& body);

}  // namespace engine::testing
