#include "engine/platform/web_client.hpp"

#include <curl/curl.h>

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

namespace detail {

struct WebTransfer {
  struct EasyCleanup {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
  };
  std::unique_ptr<CURL, EasyCleanup> easy;
  WebClient::Callback callback;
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
  // Not thread-safe in libcurl, which is fine: everything runs on the main thread.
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
  hook_ = engine_.AddHook(FrameStage::Update, hook_order::kTasks - 10, [this] { Pump(); });
}

WebClient::~WebClient() {
  engine_.RemoveHook(hook_);
  auto* multi = static_cast<CURLM*>(multi_.get());
  // Easy handles leave the multi handle before either is cleaned up.
  for (auto& t : transfers_) {
    if (t->inMulti) curl_multi_remove_handle(multi, t->easy.get());
    t->inMulti = false;
    t->easy.reset();
  }
  transfers_.clear();
}

WebRequest WebClient::Get(const std::string& url, Callback onDone, WebRequestOptions options) {
  auto t = std::make_shared<detail::WebTransfer>();
  t->callback = std::move(onDone);
  t->maxBody = options.maxBodyBytes;
  t->easy.reset(curl_easy_init());
  auto* multi = static_cast<CURLM*>(multi_.get());
  if (!t->easy || !multi) {
    t->setupError = "could not create a transfer";
  } else {
    CURL* e = t->easy.get();
    long timeoutMs = static_cast<long>(std::max(1.0, options.timeoutSeconds * 1000.0));
    bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK &&
              // Time-outs without SIGALRM; name lookups run on curl's own resolver thread.
              curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_USERAGENT, "Corvane") == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()) == CURLE_OK;
    if (!ok) {
      t->setupError = "could not set up the transfer";
    } else if (CURLMcode mc = curl_multi_add_handle(multi, e); mc != CURLM_OK) {
      t->setupError = curl_multi_strerror(mc);
    } else {
      t->inMulti = true;
    }
  }
  transfers_.push_back(t);
  return WebRequest(std::move(t));
}

void WebClient::Pump() {
  if (transfers_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_.get());
  // Drop what its owner abandoned before it costs another round of I/O.
  for (auto& t : transfers_) {
    if (t->cancelled && t->inMulti) {
      curl_multi_remove_handle(multi, t->easy.get());
      t->inMulti = false;
    }
  }
  std::erase_if(transfers_, [](const auto& t) { return t->cancelled; });

  if (multi) {
    int running = 0;
    // Non-blocking: does what the sockets allow right now and returns.
    CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK) Log::Error(std::string(kTag) + "curl_multi_perform: " + curl_multi_strerror(mc));
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      detail::WebTransfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      CURLcode code = msg->data.result;
      WebResponse r;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &r.status);
      if (code != CURLE_OK) {
        if (t->bodyTooLarge) r.error = "response larger than " + std::to_string(t->maxBody) + " bytes";
        else r.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
      } else if (r.status < 200 || r.status >= 300) {
        r.error = "HTTP " + std::to_string(r.status);
      } else {
        r.ok = true;
      }
      curl_multi_remove_handle(multi, msg->easy_handle);
      t->inMulti = false;
      r.body = std::move(t->response.body);
      Finish(*t, std::move(r));
    }
  }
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

void WebClient::Finish(detail::WebTransfer& t, WebResponse response) {
  t.easy.reset();
  t.response = std::move(response);
  t.done = true;
}

}  // namespace engine
