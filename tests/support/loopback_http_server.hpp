#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of code that makes web requests. It never blocks and has no thread: the test
// calls Poll() between frames (or hooks it into the engine), so client and server share the main thread.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace engine::testing {

class LoopbackHttpServer {
 public:
  enum class Mode { Answer, Silent };

  explicit LoopbackHttpServer(Mode mode = Mode::Answer) : mode_(mode) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;  // the kernel picks a free port
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackHttpServer() {
    for (auto& c : clients_) ::close(c.fd);
    ::close(listen_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void SetResponse(int status, std::string body) {
    status_ = status;
    body_ = std::move(body);
  }
  // A redirect (301, 302, ...) to `location`, with an empty body.
  void SetRedirect(int status, std::string location) {
    SetResponse(status, "");
    location_ = std::move(location);
  }
  // The request lines ("GET / HTTP/1.1"), in order.
  const std::vector<std::string>& requests() const { return requests_; }
  // The whole head of each request (request line and headers).
  const std::vector<std::string>& heads() const { return heads_; }
  // Connections accepted so far (a silent server accepts but never answers).
  std::size_t connections() const { return clients_.size(); }

  // A port that nothing listens on: bound, then closed again.
  static int RefusedPort() {
    LoopbackHttpServer probe;
    int port = probe.port_;
    return port;
  }

  void Poll() {
    for (;;) {
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK);
      if (fd < 0) break;
      clients_.push_back({fd, {}, false});
    }
    for (auto& c : clients_) {
      if (c.answered) continue;
      char buf[4096];
      ssize_t n;
      while ((n = ::read(c.fd, buf, sizeof buf)) > 0) c.request.append(buf, static_cast<std::size_t>(n));
      auto end = c.request.find("\r\n\r\n");
      if (end == std::string::npos || mode_ == Mode::Silent) continue;
      requests_.push_back(c.request.substr(0, c.request.find("\r\n")));
      heads_.push_back(c.request.substr(0, end));
      std::string reply = "HTTP/1.1 " + std::to_string(status_) + " Status\r\nContent-Length: " +
                          std::to_string(body_.size()) + "\r\nConnection: close\r\n" +
                          (location_.empty() ? "" : "Location: " + location_ + "\r\n") + "\r\n" + body_;
      // Small replies fit the socket buffer at once.
      if (::write(c.fd, reply.data(), reply.size()) < 0) {}
      ::shutdown(c.fd, SHUT_WR);
      c.answered = true;
    }
  }

 private:
  struct Client {
    int fd;
    std::string request;
    bool answered;
  };
  Mode mode_;
  int listen_ = -1;
  int port_ = 0;
  int status_ = 200;
  std::string body_ = "hello";
  std::string location_;
  std::vector<Client> clients_;
  std::vector<std::string> requests_;
  std::vector<std::string> heads_;
};

}  // namespace engine::testing
