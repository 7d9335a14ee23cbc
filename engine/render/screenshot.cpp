#include "engine/render/screenshot.hpp"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"

namespace engine {

namespace {
void CheckSize(int width, int height) {
  if (width <= 0) throw std::invalid_argument("width: image size must be positive, got " + std::to_string(width));
  if (height <= 0)
    throw std::invalid_argument("height: image size must be positive, got " + std::to_string(height));
}
}  // namespace

std::vector<std::uint8_t> Screenshot::ReadPixels(int x, int y, int width, int height) {
  CheckSize(width, height);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

bool Screenshot::WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  CheckSize(width, height);
  // The PNG writer sizes its buffers (a filter byte per row, four per pixel) in int.
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * 4;
  if ((rowBytes + 1) * static_cast<std::uint64_t>(height) > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    Log::Error("Screenshot: " + path + ": " + std::to_string(width) + " x " + std::to_string(height) +
               " is too large to write");
    return false;
  }
  if (rgba.size() != static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height)) {
    Log::Error("Screenshot: " + path + ": pixel buffer does not match " + std::to_string(width) + " x " +
               std::to_string(height));
    return false;
  }
  // Our rows are bottom-up; PNG rows top-down. Flip a copy rather than the library's global switch.
  std::vector<std::uint8_t> flipped(rgba.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int yy = 0; yy < height; ++yy)
    std::memcpy(&flipped[static_cast<std::size_t>(height - 1 - yy) * row], &rgba[static_cast<std::size_t>(yy) * row], row);
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
    Log::Error("Screenshot: cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : ""));
    return false;
  }
  return true;
}

bool Screenshot::Capture(const std::string& path) {
  const int w = Screen::width(), h = Screen::height();
  // Opaque PNG: the framebuffer's alpha is whatever blending left there.
  auto px = ReadPixels(0, 0, w, h);
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return WritePng(path, w, h, px);
}

}  // namespace engine
