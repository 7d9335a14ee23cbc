// Fuzzes the input recording parser (the file a --replay reads): it must never crash or hang, refuse
// with one line that names a line of the input, and read back what it writes unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/input_recording.hpp"

namespace {

// A broken promise of the parser: stop here, so that libFuzzer keeps the input.
void Check(bool promise) {
  if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto recording = engine::ParseInputRecording(text, "fuzz.rec", error);
  if (!recording) {
    // "fuzz.rec:LINE: ..." on one line, LINE within the input (or one past its last line).
    Check(error.rfind("fuzz.rec:", 0) == 0 && error.find('\n') == std::string::npos);
    const std::size_t colon = error.find(':', 9);
    Check(colon != std::string::npos && colon > 9);
    const long line = std::strtol(error.c_str() + 9, nullptr, 10);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    Check(line >= 1 && static_cast<std::size_t>(line) <= lines + 1);
    return 0;
  }
  Check(error.empty());
  const std::string written = engine::InputRecordingText(*recording);
  const auto again = engine::ParseInputRecording(written, "written.rec", error);
  Check(again.has_value());
  Check(engine::InputRecordingText(*again) == written);
  Check(again->events.size() == recording->events.size());
  return 0;
}
