/*
 * Records each address and reports success, though nothing is opened.
 */
#include "engine/platform/recording_url_opener.hpp"

namespace engine {

bool RecordingUrlOpener::DoOpen(const std::string& url) {
  opened_.push_back(url);
  return true;
}

}  // namespace engine
