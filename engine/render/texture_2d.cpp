/*
 * Keeps RGBA pixels on the CPU and mirrors them in a GL texture when one is asked for. Bind and
 * glId both go through Upload, which sends the pixels only while dirty_ is set. Built-in textures
 * are computed pixel by pixel through Fill on first request and then shared, so a change to one
 * shows wherever it is used.
 */
#include "engine/render/texture_2d.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
using Pixels = std::vector<std::uint8_t>;

// Rounds to the nearest byte: 0.5 gives 128. Clamping comes first because converting a float
// outside the byte's range is undefined.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

template <class F>
Pixels Fill(int w, int h, F&& f) {
  Pixels px(static_cast<std::size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = f(x, y);
      std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
      px[i] = ToByte(c.r);
      px[i + 1] = ToByte(c.g);
      px[i + 2] = ToByte(c.b);
      px[i + 3] = ToByte(c.a);
    }
  return px;
}

// Value noise on a periodic lattice, so the texture tiles.
float Hash(int x, int y) {
  // Unsigned arithmetic wraps on overflow by definition, so the same cell gives the same value, in
  // 0..1.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.f;
}
float ValueNoise(float x, float y, int period) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // The double modulo brings negative cells into range as well: with period 8, cell 8 reads 0 and
  // cell -1 reads 7.
  auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period); };
  // The smoothed fractions have zero slope at both ends, so no crease shows at cell borders.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

std::shared_ptr<Texture2D> Generate(BuiltinTexture kind) {
  switch (kind) {
    case BuiltinTexture::White:
      return std::make_shared<Texture2D>(1, 1, Pixels{255, 255, 255, 255});
    case BuiltinTexture::Black:
      return std::make_shared<Texture2D>(1, 1, Pixels{0, 0, 0, 255});
    case BuiltinTexture::Checker:
      return std::make_shared<Texture2D>(64, 64, Fill(64, 64, [](int x, int y) {
        // Cells are 8 pixels wide, 8 to a side; the even number lets the pattern continue across a
        // repeat.
        float v = ((x / 8 + y / 8) % 2) ? 1.f : 0.6f;
        return Color(v, v, v, 1.f);
      }), TextureWrap::Repeat, false);
    case BuiltinTexture::Stripes:
      // A twisted strand: diagonal bands, bright core, darker grooves; tiles along u.
      return std::make_shared<Texture2D>(64, 16, Fill(64, 16, [](int x, int y) {
        float u = static_cast<float>(x) / 64.f, v = (static_cast<float>(y) + 0.5f) / 16.f;
        // Four whole waves across u make the left and right edges meet; v shifts the phase, which
        // slants the bands.
        float band = 0.5f + 0.5f * std::sin((u * 4.f + v) * 2.f * 3.14159265f);
        float core = 1.f - std::pow(std::abs(v - 0.5f) * 2.f, 2.f) * 0.5f;
        float l = (0.7f + 0.3f * band) * core;
        return Color(l, l, l, 1.f);
      }));
    case BuiltinTexture::Noise:
      return std::make_shared<Texture2D>(64, 64, Fill(64, 64, [](int x, int y) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        // Each period equals the number of cells across the texture (64 / 8 = 8, 64 / 4 = 16, 64 /
        // 2 = 32), so opposite edges match. The factors add up to 1 and keep n in 0..1.
        float n = 0.6f * ValueNoise(fx / 8.f, fy / 8.f, 8) + 0.3f * ValueNoise(fx / 4.f, fy / 4.f, 16) +
                  0.1f * ValueNoise(fx / 2.f, fy / 2.f, 32);
        return Color(n, n, n, 1.f);
      }));
    case BuiltinTexture::SoftCircle:
      return std::make_shared<Texture2D>(64, 64, Fill(64, 64, [](int x, int y) {
        float dx = (static_cast<float>(x) + 0.5f) / 32.f - 1.f, dy = (static_cast<float>(y) + 0.5f) / 32.f - 1.f;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = std::clamp(1.f - d, 0.f, 1.f);
        // The colour stays white where alpha is 0, so filtering at the rim does not darken it.
        // Half way out alpha is 0.25.
        return Color(1.f, 1.f, 1.f, a * a);
      }), TextureWrap::Clamp);
    case BuiltinTexture::Circle:
      return std::make_shared<Texture2D>(128, 128, Fill(128, 128, [](int x, int y) {
        float dx = (static_cast<float>(x) + 0.5f) - 64.f, dy = (static_cast<float>(y) + 0.5f) - 64.f;
        float a = std::clamp(64.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);  // one pixel of antialiasing
        return Color(1.f, 1.f, 1.f, a);
      }), TextureWrap::Clamp);
    case BuiltinTexture::RoundedRect: {
      // 64 x 64 with a 24-pixel corner radius; drawn nine-sliced with a 24-pixel border.
      auto tex = std::make_shared<Texture2D>(64, 64, Fill(64, 64, [](int x, int y) {
        const float r = 24.f;
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // Distance is taken from the nearest point of the inner square 24..40. Along a straight
        // side only one axis counts: pixel (0, 32) is 23.5 away and gets alpha 0.5.
        float cx = std::clamp(px, r, 64.f - r), cy = std::clamp(py, r, 64.f - r);
        float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
        return Color(1.f, 1.f, 1.f, std::clamp(r - d, 0.f, 1.f));
      }), TextureWrap::Clamp);
      tex->SetBorder(Vec4(24.f));
      return tex;
    }
  }
  throw std::invalid_argument("kind: unknown built-in texture");
}
}  // namespace

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba, TextureWrap wrap, bool linear)
    : width_(width), height_(height), rgba_(std::move(rgba)), wrap_(wrap), linear_(linear) {
  // Tested before the byte count, since two negative sizes have a positive product: -2 x -2 would
  // ask for 16 bytes.
  if (width <= 0 || height <= 0) throw std::invalid_argument("width/height: texture size must be positive");
  if (rgba_.size() != static_cast<std::size_t>(width * height * 4))
    throw std::invalid_argument("rgba: expected " + std::to_string(width * height * 4) + " bytes, got " +
                                std::to_string(rgba_.size()));
}

const std::shared_ptr<Texture2D>& Texture2D::Builtin(BuiltinTexture kind) {
  // One slot for each kind; a further kind needs a larger array, or at() throws, and a case in
  // Generate.
  static std::array<std::shared_ptr<Texture2D>, 8> cache;
  auto& slot = cache.at(static_cast<std::size_t>(kind));
  if (!slot) slot = Generate(kind);
  return slot;
}

void Texture2D::SetPixels(std::vector<std::uint8_t> rgba) {
  if (rgba.size() != rgba_.size()) throw std::invalid_argument("rgba: size differs from the texture's");
  rgba_ = std::move(rgba);
  dirty_ = true;
}

Color Texture2D::GetPixel(int x, int y) const {
  // Coordinates outside read the nearest edge pixel, whatever the wrap mode.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  std::size_t i = static_cast<std::size_t>((y * width_ + x) * 4);
  return Color(rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]) / 255.f;
}

void Texture2D::Upload() const {
  if (!texture_.valid()) {
    texture_ = GlObject::Make(GlKind::Texture);
    // A new GL name holds no image yet, so it needs the pixels even when they did not change.
    dirty_ = true;
  }
  if (!dirty_) return;
  glBindTexture(GL_TEXTURE_2D, texture_.id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
  GLint filter = linear_ ? GL_LINEAR : GL_NEAREST;
  if (mipmaps_) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // GL's default minification filter expects mipmaps; without this line the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  GLint wrap = wrap_ == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  dirty_ = false;
}

void Texture2D::Bind(int unit) const {
  // The unit is made active first, as Upload binds to the active one. Upload returns before
  // binding when nothing changed, hence the bind after it.
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  Upload();
  glBindTexture(GL_TEXTURE_2D, texture_.id());
}

unsigned Texture2D::glId() const {
  Upload();
  return texture_.id();
}

}  // namespace engine
