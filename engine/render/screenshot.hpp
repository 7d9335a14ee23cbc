#pragma once
// Reads back the current framebuffer (after drawing, before presenting) and writes it as a PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot {
 public:
  // RGBA rows bottom-up, width * height * 4 bytes. A width or height below 1: std::invalid_argument.
  static std::vector<std::uint8_t> ReadPixels(int x, int y, int width, int height);
  // The whole screen. False (and an error line naming the file) when it cannot be written.
  static bool Capture(const std::string& path);
  // A width or height below 1: std::invalid_argument. False (and an error line) when the buffer does not
  // hold width * height * 4 bytes, when the image is too large for the writer, or when the file cannot be
  // written.
  static bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
};

}  // namespace engine
