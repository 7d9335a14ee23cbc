#pragma once
// Opens nothing and remembers each address: the default service (headless runs never start a browser)
// and the fake of tests.

#include <vector>

#include "engine/platform/url_opener.hpp"

namespace engine {

class RecordingUrlOpener final : public UrlOpener {
 public:
  const std::vector<std::string>& opened() const { return opened_; }

 protected:
  bool DoOpen(const std::string& url) override;

 private:
  std::vector<std::string> opened_;
};

}  // namespace engine
