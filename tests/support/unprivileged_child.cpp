/*
 * Forks a child that gives up root, runs the test body and sends its text back through a pipe. The
 * parent reads to end of file, reaps the child, then sorts the text into a report or a skip
 * reason.
 */
#include "tests/support/unprivileged_child.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <sstream>

namespace engine::testing {

namespace {

constexpr uid_t kNobody = 65534;

// Loops because write may take only part of the text; on an error it stops quietly, leaving the
// reader a shortened report.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::vector<std::string> ChildResult::ReportLines() const {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ChildResult RunUnprivileged(const std::function<std::string()>& body) {
  ChildResult result;
  int fds[2];
  // No pipe or no child: an empty report (and a status of -1) fails the test that reads it.
  if (::pipe(fds) != 0) {
    result.status = -1;
    return result;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    result.status = -1;
    return result;
  }
  if (child == 0) {
    ::close(fds[0]);
    // Groups go before the user ID, because changing them needs the rights that setuid gives up.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                             ::setuid(kNobody) != 0 || ::geteuid() == 0)) {
      WriteAll(fds[1], std::string("SKIP:running as root, and the test could not become user 65534: ") +
                           std::strerror(errno));
      ::_exit(77);
    }
    try {
      WriteAll(fds[1], body());
    } catch (const std::exception& e) {
      WriteAll(fds[1], std::string("exception in the child: ") + e.what());
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // Drained before waitpid: a child with more text than the pipe holds would block in write while
  // the parent waited for its exit.
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ::waitpid(child, &result.status, 0);
  // A body whose own text starts with SKIP: also ends up here.
  if (text.rfind("SKIP:", 0) == 0) {
    result.skipReason = text.substr(5);
  } else {
    result.report = text;
  }
  return result;
}

}  // namespace engine::testing
