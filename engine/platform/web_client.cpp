#include "engine/platform/web_client.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "engine/core/log.hpp"

namespace engine {

namespace detail {

struct WebTransfer {
  using Clock = std::chrono::steady_clock;
  struct EasyCleanup {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
  };
  struct ListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  };
  std::unique_ptr<CURL, EasyCleanup> easy;
  // The ready address of the host (CURLOPT_RESOLVE); curl reads it when the transfer starts.
  std::unique_ptr<curl_slist, ListFree> resolveEntry;
  WebClient::Callback callback;
  // The address fetched now: the one asked for, then each redirect's.
  std::string url;
  std::string host;
  std::string port;
  // A numeric address or localhost: curl answers it itself, without a lookup thread.
  bool literalHost = false;
  int redirects = 0;
  long timeoutMs = 0;
  Clock::time_point deadline;
  // Set while the host is being looked up.
  std::shared_ptr<HostLookup> lookup;
  std::size_t maxBody = 0;
  bool bodyTooLarge = false;
  bool inMulti = false;
  bool done = false;
  bool cancelled = false;
  // A set-up failure, delivered at the next pump.
  std::string setupError;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  WebResponse response;
};

}  // namespace detail

namespace {

constexpr std::string_view kTag = "[WebClient]: ";

void GlobalInitOnce() {
  // Not thread-safe in libcurl, which is fine: every client is made on the main thread.
  static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) Log::Error(std::string(kTag) + "curl_global_init failed: " + curl_easy_strerror(rc));
}

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<detail::WebTransfer*>(user);
  std::size_t n = size * count;
  if (t.response.body.size() + n > t.maxBody) {
    t.bodyTooLarge = true;
    return 0;  // makes curl abort with CURLE_WRITE_ERROR
  }
  t.response.body.append(data, n);
  return n;
}

// Called by curl before it resolves a host that it has no address for. Only literal hosts may pass:
// curl turns them into addresses itself, at once. Any other lookup would start curl's resolver thread,
// whose clean-up joins it on the frame's thread; refusing it fails the transfer instead
// ("Could not resolve host").
int OnlyLiteralHosts(void* /*resolverState*/, void* /*reserved*/, void* user) {
  return static_cast<detail::WebTransfer*>(user)->literalHost ? 0 : 1;
}

struct UrlCleanup {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

// Splits `url` into the host curl will connect to (IDN names in punycode, as curl looks them up) and
// the port; returns why not when the address cannot be fetched.
std::optional<std::string> SplitAddress(const std::string& url, std::string& host, std::string& port) {
  std::unique_ptr<CURLU, UrlCleanup> u(curl_url());
  if (!u) return std::string("could not parse the address");
  if (CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
    return std::string(curl_url_strerror(rc));
  CurlText scheme, h, p;
  if (CURLUcode rc = curl_url_get(u.get(), CURLUPART_SCHEME, &scheme.text, 0); rc != CURLUE_OK)
    return std::string(curl_url_strerror(rc));
  const std::string_view s(scheme.text);
  if (s != "http" && s != "https")
    return "protocol \"" + std::string(s) + "\" is not fetched (only http and https are)";
  if (CURLUcode rc = curl_url_get(u.get(), CURLUPART_HOST, &h.text, CURLU_PUNYCODE); rc != CURLUE_OK)
    return std::string(curl_url_strerror(rc));
  if (CURLUcode rc = curl_url_get(u.get(), CURLUPART_PORT, &p.text, CURLU_DEFAULT_PORT); rc != CURLUE_OK)
    return std::string(curl_url_strerror(rc));
  host = h.text;
  port = p.text;
  if (host.empty()) return std::string("the address has no host");
  return std::nullopt;
}

bool IsLiteralHost(const std::string& host) {
  if (host.front() == '[') return true;  // the parser accepts only valid IPv6 literals
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return true;
  std::string lower = host;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  constexpr std::string_view kLocal = "localhost";
  constexpr std::string_view kLocalSuffix = ".localhost";
  return lower == kLocal ||
         (lower.size() > kLocalSuffix.size() && lower.ends_with(kLocalSuffix));
}

}  // namespace

void WebClient::MultiCloser::operator()(void* m) const { curl_multi_cleanup(static_cast<CURLM*>(m)); }

WebRequest::~WebRequest() { Cancel(); }

WebRequest::WebRequest(WebRequest&& other) noexcept : transfer_(std::move(other.transfer_)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    Cancel();
    transfer_ = std::move(other.transfer_);
  }
  return *this;
}

bool WebRequest::IsDone() const { return transfer_ && transfer_->done; }

const WebResponse& WebRequest::response() const {
  static const WebResponse empty;
  return transfer_ ? transfer_->response : empty;
}

void WebRequest::Cancel() {
  if (!transfer_) return;
  // The client drops it at its next pump; a finished one may still wait for its callback in this
  // pump, which must not run either.
  if (!transfer_->done) transfer_->cancelled = true;
  transfer_->callback = {};
  transfer_.reset();
}

WebClient::WebClient(Engine& engine) : engine_(engine) {
  GlobalInitOnce();
  multi_.reset(curl_multi_init());
  if (!multi_) Log::Error(std::string(kTag) + "curl_multi_init failed; web requests will fail");
  hook_ = engine_.AddHook(FrameStage::Update, hook_order::kWebRequests, [this] { Pump(); });
}

WebClient::~WebClient() {
  engine_.RemoveHook(hook_);
  auto* multi = static_cast<CURLM*>(multi_.get());
  // Easy handles leave the multi handle before either is cleaned up. No handle has a lookup of curl's
  // pending, so none of this waits; lookups of our own are simply no longer polled.
  for (auto& t : transfers_) {
    if (t->inMulti) curl_multi_remove_handle(multi, t->easy.get());
    t->inMulti = false;
    t->easy.reset();
    t->lookup.reset();
  }
  transfers_.clear();
}

WebRequest WebClient::Get(const std::string& url, Callback onDone, WebRequestOptions options) {
  auto t = std::make_shared<detail::WebTransfer>();
  t->callback = std::move(onDone);
  t->maxBody = options.maxBodyBytes;
  t->url = url;
  t->timeoutMs = static_cast<long>(std::max(1.0, options.timeoutSeconds * 1000.0));
  t->deadline = detail::WebTransfer::Clock::now() + std::chrono::milliseconds(t->timeoutMs);
  Begin(*t);
  transfers_.push_back(t);
  return WebRequest(std::move(t));
}

void WebClient::Begin(detail::WebTransfer& t) {
  if (auto why = SplitAddress(t.url, t.host, t.port)) {
    t.setupError = *why;
    return;
  }
  t.literalHost = IsLiteralHost(t.host);
  if (t.literalHost) StartTransfer(t, {});
  else t.lookup = HostLookups::Start(t.host);
}

void WebClient::StartTransfer(detail::WebTransfer& t, const std::vector<std::string>& addresses) {
  t.lookup.reset();
  auto* multi = static_cast<CURLM*>(multi_.get());
  t.easy.reset(curl_easy_init());
  if (!t.easy || !multi) {
    t.setupError = "could not create a transfer";
    return;
  }
  if (!addresses.empty()) {
    // "host:port:address,address", IPv6 addresses in brackets. Replaces what an earlier request of this
    // client left in curl's address cache for the same host and port.
    std::string entry = t.host + ":" + t.port + ":";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      if (i) entry += ',';
      entry += addresses[i].find(':') != std::string::npos ? "[" + addresses[i] + "]" : addresses[i];
    }
    t.resolveEntry.reset(curl_slist_append(nullptr, entry.c_str()));
    if (!t.resolveEntry) {
      t.setupError = "could not set up the transfer";
      return;
    }
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - detail::WebTransfer::Clock::now());
  const long timeoutMs = std::max<long>(1, static_cast<long>(left.count()));
  t.errorBuffer[0] = '\0';
  CURL* e = t.easy.get();
  bool ok = curl_easy_setopt(e, CURLOPT_URL, t.url.c_str()) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            // Redirects are ours (their hosts need a lookup of ours too).
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_RESOLVE, t.resolveEntry.get()) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_RESOLVER_START_FUNCTION, &OnlyLiteralHosts) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_RESOLVER_START_DATA, &t) == CURLE_OK &&
            // "": no proxy, not even one named by the environment (its name would need a lookup).
            curl_easy_setopt(e, CURLOPT_PROXY, "") == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK &&
            // Time-outs without SIGALRM.
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_USERAGENT, "Corvane") == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK;
  if (!ok) {
    t.setupError = "could not set up the transfer";
  } else if (CURLMcode mc = curl_multi_add_handle(multi, e); mc != CURLM_OK) {
    t.setupError = curl_multi_strerror(mc);
  } else {
    t.inMulti = true;
  }
}

void WebClient::Pump() {
  if (transfers_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_.get());
  // Drop what its owner abandoned before it costs another round of I/O. Safe on this thread: curl
  // never has a lookup of its own pending (see OnlyLiteralHosts), and ours are merely let go.
  for (auto& t : transfers_) {
    if (t->cancelled && t->inMulti) {
      curl_multi_remove_handle(multi, t->easy.get());
      t->inMulti = false;
    }
  }
  std::erase_if(transfers_, [](const auto& t) { return t->cancelled; });

  PollLookups();
  if (multi) PerformTransfers();
  for (auto& t : transfers_) {
    if (!t->done && !t->setupError.empty()) {
      WebResponse r;
      r.error = t->setupError;
      Finish(*t, std::move(r));
    }
  }

  // Callbacks run last, on a list of their own: they may start or cancel requests.
  std::vector<std::shared_ptr<detail::WebTransfer>> finished;
  for (auto& t : transfers_) {
    if (t->done) finished.push_back(t);
  }
  std::erase_if(transfers_, [](const auto& t) { return t->done; });
  for (auto& t : finished) {
    if (t->cancelled) continue;
    Callback cb = std::move(t->callback);
    if (cb) cb(t->response);
  }
}

void WebClient::PollLookups() {
  const auto now = detail::WebTransfer::Clock::now();
  for (auto& t : transfers_) {
    if (!t->lookup || t->done) continue;
    if (now >= t->deadline) {
      // Abandoned, not waited for: its thread ends on its own.
      t->lookup.reset();
      WebResponse r;
      r.error = "Resolving timed out after " + std::to_string(t->timeoutMs) + " milliseconds";
      Finish(*t, std::move(r));
    } else if (t->lookup->IsDone()) {
      HostLookupResult found = t->lookup->Result();
      if (found.addresses.empty()) {
        t->lookup.reset();
        t->setupError = "Could not resolve host: " + t->host + " (" + found.error + ")";
      } else {
        StartTransfer(*t, found.addresses);
      }
    }
  }
}

void WebClient::PerformTransfers() {
  auto* multi = static_cast<CURLM*>(multi_.get());
  int running = 0;
  // Non-blocking: does what the sockets allow right now and returns.
  CURLMcode mc = curl_multi_perform(multi, &running);
  if (mc != CURLM_OK) Log::Error(std::string(kTag) + "curl_multi_perform: " + curl_multi_strerror(mc));
  // Collected first: a redirect adds a new handle, which must not happen while messages are read.
  std::vector<std::pair<detail::WebTransfer*, CURLcode>> ended;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    detail::WebTransfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    ended.emplace_back(t, msg->data.result);
  }
  for (auto [t, code] : ended) {
    WebResponse r;
    curl_easy_getinfo(t->easy.get(), CURLINFO_RESPONSE_CODE, &r.status);
    const char* location = nullptr;
    if (code == CURLE_OK && r.status >= 300 && r.status < 400)
      curl_easy_getinfo(t->easy.get(), CURLINFO_REDIRECT_URL, &location);
    const std::string redirect = location ? location : "";
    curl_multi_remove_handle(multi, t->easy.get());
    t->inMulti = false;
    if (!redirect.empty() && t->redirects < kMaxRedirects) {
      ++t->redirects;
      t->url = redirect;
      t->easy.reset();
      t->resolveEntry.reset();
      t->response.body.clear();
      Begin(*t);
      continue;
    }
    if (!redirect.empty()) {
      r.error = "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed";
    } else if (code != CURLE_OK) {
      if (t->bodyTooLarge) r.error = "response larger than " + std::to_string(t->maxBody) + " bytes";
      else r.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
    } else if (r.status < 200 || r.status >= 300) {
      r.error = "HTTP " + std::to_string(r.status);
    } else {
      r.ok = true;
    }
    r.body = std::move(t->response.body);
    Finish(*t, std::move(r));
  }
}

void WebClient::Finish(detail::WebTransfer& t, WebResponse response) {
  t.easy.reset();
  t.resolveEntry.reset();
  t.lookup.reset();
  t.response = std::move(response);
  t.done = true;
}

}  // namespace engine
