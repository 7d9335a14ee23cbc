#pragma once
// Opens addresses through SDL_OpenURL: the system's browser, or the store app for its own pages.

#include "engine/platform/url_opener.hpp"

namespace engine {

class SdlUrlOpener final : public UrlOpener {
 protected:
  bool DoOpen(const std::string& url) override;
};

}  // namespace engine
