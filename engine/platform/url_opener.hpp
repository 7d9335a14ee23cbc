#pragma once
// Opens a web address in the system (the browser, or the store app for its pages). Only http and https
// addresses are passed on: anything else could start another program on the device. Refusals and
// failures are logged as errors and reported false.

#include <memory>
#include <string>
#include <string_view>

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

}  // namespace engine
