#pragma once
// An RGBA8 texture: pixels kept on the CPU, uploaded to the GPU on first bind (and again after a
// change). Built-in textures are generated in code (no image files): white, checker, stripes, noise,
// soft and hard circles, a rounded rectangle for UI panels.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/enum_traits.hpp"
#include "engine/core/math.hpp"
#include "engine/render/gl_object.hpp"

namespace engine {

ENGINE_ENUM(BuiltinTexture, White, Black, Checker, Stripes, Noise, SoftCircle, Circle, RoundedRect)

enum class TextureWrap { Repeat, Clamp };

class Texture2D {
 public:
  // rgba holds width * height * 4 bytes, rows bottom-up.
  Texture2D(int width, int height, std::vector<std::uint8_t> rgba, TextureWrap wrap = TextureWrap::Repeat,
            bool linear = true);
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  // Shared, made on first use.
  static const std::shared_ptr<Texture2D>& Builtin(BuiltinTexture kind);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return rgba_; }
  // Replaces the pixels (same size); uploaded at the next bind.
  void SetPixels(std::vector<std::uint8_t> rgba);
  Color GetPixel(int x, int y) const;
  // Pixels of the sprite's border (left, bottom, right, top) for nine-slicing; zero for none.
  const Vec4& border() const { return border_; }
  void SetBorder(const Vec4& border) { border_ = border; }

  // Mipmapped minification (text atlases drawn much smaller than rasterised).
  void SetMipmaps(bool on) { mipmaps_ = on; dirty_ = true; }

  // Binds to a texture unit, uploading first if needed.
  void Bind(int unit) const;
  // The GL name, uploading first if needed (the upload binds it to the active unit).
  unsigned glId() const;
  bool uploaded() const { return texture_.valid() && !dirty_; }

 private:
  void Upload() const;
  int width_;
  int height_;
  std::vector<std::uint8_t> rgba_;
  TextureWrap wrap_;
  bool linear_;
  Vec4 border_{0.f};
  bool mipmaps_ = false;
  mutable GlObject texture_;
  mutable bool dirty_ = true;
};

}  // namespace engine
