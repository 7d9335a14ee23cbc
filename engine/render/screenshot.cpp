#include "engine/render/screenshot.hpp"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// Every byte written, flushed and closed, or false with an error line naming the file and why.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    Log::Error("Screenshot: cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : ""));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  const int writeErrno = errno;
  ok = std::fclose(file) == 0 && ok;
  if (ok) return true;
  const int why = writeErrno ? writeErrno : errno;
  Log::Error("Screenshot: cannot write " + path + (why ? std::string(": ") + std::strerror(why) : ""));
  // A torn PNG is no screenshot; a device (/dev/full) is not ours to remove.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return false;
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
  // Encoded in memory and written here: the library's own file writer does not check its writes, so a
  // full disk would pass for a screenshot taken.
  std::vector<std::uint8_t> png;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, flipped.data(), static_cast<int>(row))) {
    Log::Error("Screenshot: cannot encode " + path);
    return false;
  }
  return WriteFile(path, png);
}

bool Screenshot::Capture(const std::string& path) {
  const int w = Screen::width(), h = Screen::height();
  // Opaque PNG: the framebuffer's alpha is whatever blending left there.
  auto px = ReadPixels(0, 0, w, h);
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return WritePng(path, w, h, px);
}

}  // namespace engine
