#pragma once
// Opens a web address in the system (the browser, or the store app for its pages). Only http and https
// addresses are passed on: anything else could start another program on the device. Refusals and
// failures are logged as errors and reported false.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  bool Open(std::string_view url);

  // True for an absolute http(s) address with a host and no spaces or control characters.
  static bool IsOpenable(std::string_view url, std::string* why = nullptr);

  // The installed service (see ServiceSlot); by default a recording one that opens nothing.
  static UrlOpener& Current();
  static std::unique_ptr<UrlOpener> Install(std::unique_ptr<UrlOpener> opener);

 protected:
  virtual bool DoOpen(const std::string& url) = 0;
};

// Through SDL_OpenURL.
class SdlUrlOpener final : public UrlOpener {
 protected:
  bool DoOpen(const std::string& url) override;
};

// Opens nothing, remembers each address (headless runs, tests).
class RecordingUrlOpener final : public UrlOpener {
 public:
  const std::vector<std::string>& opened() const { return opened_; }

 protected:
  bool DoOpen(const std::string& url) override;

 private:
  std::vector<std::string> opened_;
};

}  // namespace engine
