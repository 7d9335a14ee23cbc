#pragma once
// HTTP(S) GET over libcurl's multi interface. The client pumps its transfers once per frame from an
// engine hook on the main thread and never waits there: not on a socket, not on a name server. Each
// request ends exactly once, through its callback (inside that frame's pump) and in its handle.
//
// Name lookups are the one thing that cannot be made non-blocking here. Debian's libcurl resolves on a
// helper thread of its own, and removing (or cleaning up) a handle whose lookup is pending joins that
// thread: with a slow or silent name server, as on any offline phone, the frame froze for seconds. So
// curl is never asked to resolve a name. A host name is looked up by HostLookups on a worker thread
// (HostResolver, see there) and handed to curl as a ready address (CURLOPT_RESOLVE); curl's own
// resolver is refused for anything but numeric addresses and localhost, which it answers itself without
// a thread; redirects are followed by the client, so that their hosts take the same path. A request
// abandoned or timed out during its lookup just stops polling it: nothing is joined, in a frame or at
// shutdown.
//
// Certificate and host verification stay on (the address handed over changes neither: they check the
// name in the URL); no proxy is used; only http and https are allowed, also across redirects; a
// response body is capped so that a hostile server cannot exhaust memory.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/platform/host_lookups.hpp"

namespace engine {

struct WebResponse {
  // True when the transfer completed and the server answered 2xx.
  bool ok = false;
  // HTTP status, 0 when no answer came.
  long status = 0;
  std::string body;
  // Why it failed ("Operation timed out after 1500 milliseconds with 0 bytes received",
  // "HTTP 404"); empty when ok.
  std::string error;
};

struct WebRequestOptions {
  // The whole request (name lookup, transfer, redirects), wall-clock time (the network does not follow
  // the game's clock).
  double timeoutSeconds = 10.0;
  std::size_t maxBodyBytes = 4u << 20;
};

namespace detail {
struct WebTransfer;
}

// The caller's side of one request. Move-only; dropping it (or Cancel()) abandons the transfer and its
// callback is never called.
class WebRequest {
 public:
  WebRequest() = default;
  ~WebRequest();
  WebRequest(WebRequest&&) noexcept;
  WebRequest& operator=(WebRequest&&) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  bool IsValid() const { return transfer_ != nullptr; }
  bool IsDone() const;
  // The outcome; meaningful once IsDone().
  const WebResponse& response() const;
  void Cancel();

 private:
  friend class WebClient;
  explicit WebRequest(std::shared_ptr<detail::WebTransfer> t) : transfer_(std::move(t)) {}
  // Shared with the client: the client owns the curl side until the transfer ends, the handle
  // reads the result afterwards; either may go first.
  std::shared_ptr<detail::WebTransfer> transfer_;
};

class WebClient {
 public:
  using Callback = std::function<void(const WebResponse&)>;

  // Hooks into `engine`'s Update stage (before resumed tasks, so awaiting code continues in the same
  // frame). The engine must outlive the client.
  explicit WebClient(Engine& engine);
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Redirects followed per request, as curl's CURLOPT_MAXREDIRS would.
  static constexpr int kMaxRedirects = 5;

  // Starts a GET; never blocks. A bad address or a curl set-up failure still ends through the callback,
  // at the next pump, so callers have a single path.
  WebRequest Get(const std::string& url, Callback onDone = {}, WebRequestOptions options = {});

  // Advances every transfer without blocking and delivers the finished ones. Called by the hook;
  // public for callers that run without an engine loop.
  void Pump();
  std::size_t ActiveCount() const { return transfers_.size(); }

 private:
  struct MultiCloser {
    void operator()(void* m) const;
  };
  // Looks up the host of t's current address, or hands it to curl when no lookup is needed.
  void Begin(detail::WebTransfer& t);
  void StartTransfer(detail::WebTransfer& t, const std::vector<std::string>& addresses);
  void PollLookups();
  void PerformTransfers();
  void Finish(detail::WebTransfer& t, WebResponse response);

  Engine& engine_;
  Engine::HookId hook_ = 0;
  std::unique_ptr<void, MultiCloser> multi_;
  std::vector<std::shared_ptr<detail::WebTransfer>> transfers_;
};

}  // namespace engine
