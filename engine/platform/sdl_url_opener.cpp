/*
 * Hands an address to SDL_OpenURL and turns a nonzero result into a logged error and false.
 */
#include "engine/platform/sdl_url_opener.hpp"

#include <SDL.h>

#include "engine/core/log.hpp"

namespace engine {

bool SdlUrlOpener::DoOpen(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Error("[UrlOpener]: could not open \"" + url + "\": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
