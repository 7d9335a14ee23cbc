#pragma once
// A TrueType font rasterised once (FreeType) into one glyph atlas: printable ASCII, Latin-1 and a few
// typographic marks, at kAtlasPixelSize; text of any size scales the atlas (mipmapped).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Texture2D;

struct Glyph {
  char32_t code = 0;
  Vec2 size{0.f};     // bitmap size, atlas pixels
  Vec2 bearing{0.f};  // from the pen on the baseline to the bitmap's top-left corner (y up)
  float advance = 0.f;
  Vec4 uv{0.f};       // min u, min v, max u, max v
};

class Font {
 public:
  static constexpr int kAtlasPixelSize = 64;
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  // Throws std::runtime_error naming the file when it cannot be read as a font.
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // DejaVu Sans, loaded on first use (shared by every text label).
  static const std::shared_ptr<Font>& Default();

  // The glyph of a code point; the replacement glyph ('?') for one outside the atlas.
  const Glyph& Find(char32_t code) const;
  bool Has(char32_t code) const;
  // Pen adjustment between two glyphs (atlas pixels; 0 without kerning data).
  float Kerning(char32_t left, char32_t right) const;
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }  // negative
  float lineHeight() const { return lineHeight_; }
  const Texture2D& atlas() const { return *atlas_; }
  const std::string& path() const { return path_; }

  // UTF-8 to code points; invalid bytes become U+FFFD.
  static std::u32string DecodeUtf8(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  std::vector<Glyph> glyphs_;  // sorted by code
  std::shared_ptr<Texture2D> atlas_;
  float ascender_ = 0.f, descender_ = 0.f, lineHeight_ = 0.f;
};

}  // namespace engine
