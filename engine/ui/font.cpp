/*
 * Draws a fixed set of characters into one atlas texture with FreeType, then answers glyph,
 * kerning and UTF-8 queries. The constructor does all the drawing and leaves the glyph list sorted
 * by code, which the binary searches in Has and Find depend on. The FreeType face stays open as
 * long as the font, because Kerning still asks it.
 */
#include "engine/ui/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

#include "engine/render/texture_2d.hpp"

namespace engine {

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face belongs to the library, so it goes first. This also runs when the Font constructor
  // throws, since impl_ is complete by then; the null tests cover a start that failed halfway.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {
std::vector<char32_t> AtlasCharacters() {
  std::vector<char32_t> cs;
  for (char32_t c = 32; c < 127; ++c) cs.push_back(c);
  for (char32_t c = 160; c < 256; ++c) cs.push_back(c);
  // Typographic marks, and the symbols the game's screens draw as icons (star, note, gear).
  for (char32_t c : {U'\u2013', U'\u2014', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2026',
                     U'\u20AC', U'\u2122', U'\u2190', U'\u2192', U'\u2605', U'\u266A', U'\u2699', U'\u2713',
                     U'\uFFFD'})
    cs.push_back(c);
  return cs;
}
}  // namespace

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
  if (FT_Init_FreeType(&impl_->library)) throw std::runtime_error("Font: FreeType cannot start");
  if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face))
    throw std::runtime_error("Font: " + path + " cannot be read as a font file");
  FT_Face face = impl_->face;
  FT_Set_Pixel_Sizes(face, 0, kAtlasPixelSize);
  // FreeType metrics are in 1/64 pixel: 3840 means 60 pixels.
  ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.f;
  descender_ = static_cast<float>(face->size->metrics.descender) / 64.f;
  lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.f;

  // Shelf packing into a square atlas, 2 pixels of padding so mipmaps do not bleed.
  constexpr int kSize = 1024, kPad = 2;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4), 0);
  // Every texel is white with zero alpha, and glyphs write alpha alone, so filtering at their
  // edges mixes in no dark colour.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  int penX = kPad, penY = kPad, shelf = 0;
  for (char32_t code : AtlasCharacters()) {
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 means that the font lacks the character. The space is let through regardless, so
    // that it has an advance.
    if (index == 0 && code != U' ') continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = face->glyph;
    const int w = static_cast<int>(g->bitmap.width), h = static_cast<int>(g->bitmap.rows);
    // Starts a new shelf below the tallest glyph of the current one. At penX 1000 a glyph 30 wide
    // needs 1000 + 30 + 2 = 1032, more than 1024, so it wraps.
    if (penX + w + kPad > kSize) {
      penX = kPad;
      penY += shelf + kPad;
      shelf = 0;
    }
    if (penY + h + kPad > kSize) throw std::runtime_error("Font: " + path + ": glyph atlas is full");
    // FreeType rows run top-down; the atlas is bottom-up like every texture of ours.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // With penY 2, bitmap row 0 lands in atlas row 1024 - 1 - 2 = 1021. The source is stepped
        // by pitch, as its rows may be wider than w.
        const int ay = kSize - 1 - (penY + y);
        rgba[static_cast<std::size_t>((ay * kSize + penX + x) * 4 + 3)] =
            g->bitmap.buffer[y * g->bitmap.pitch + x];
      }
    Glyph glyph;
    glyph.code = code;
    glyph.size = Vec2(static_cast<float>(w), static_cast<float>(h));
    glyph.bearing = Vec2(static_cast<float>(g->bitmap_left), static_cast<float>(g->bitmap_top));
    glyph.advance = static_cast<float>(g->advance.x) / 64.f;
    // These are edges, not rows: penY 2 and height 40 give top 1022 and bottom 982, enclosing rows
    // 982 to 1021.
    const float top = static_cast<float>(kSize - penY), bottom = static_cast<float>(kSize - penY - h);
    glyph.uv = Vec4(static_cast<float>(penX) / kSize, bottom / kSize, static_cast<float>(penX + w) / kSize,
                    top / kSize);
    glyphs_.push_back(glyph);
    penX += w + kPad;
    shelf = std::max(shelf, h);
  }
  std::sort(glyphs_.begin(), glyphs_.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
  // Find falls back to '?', so a font without it is refused here.
  if (!Has(U'?')) throw std::runtime_error("Font: " + path + " has no '?' glyph");
  atlas_ = std::make_shared<Texture2D>(kSize, kSize, std::move(rgba), TextureWrap::Clamp, true);
  atlas_->SetMipmaps(true);
}

Font::~Font() = default;

const std::shared_ptr<Font>& Font::Default() {
  // Initialised on the first call, safely across threads; if loading throws, the next call tries
  // again.
  static const std::shared_ptr<Font> font = std::make_shared<Font>(kDefaultPath);
  return font;
}

bool Font::Has(char32_t code) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), code,
                             [](const Glyph& g, char32_t c) { return g.code < c; });
  return it != glyphs_.end() && it->code == code;
}

const Glyph& Font::Find(char32_t code) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), code,
                             [](const Glyph& g, char32_t c) { return g.code < c; });
  if (it != glyphs_.end() && it->code == code) return *it;
  // The recursion goes one level at most, since a search for '?' does not recurse.
  return code == U'?' ? glyphs_.front() : Find(U'?');
}

float Font::Kerning(char32_t left, char32_t right) const {
  FT_Face face = impl_->face;
  if (!FT_HAS_KERNING(face)) return 0.f;
  FT_Vector k{};
  // The result is scaled to the pixel size set in the constructor, hence in atlas pixels once
  // divided by 64.
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k))
    return 0.f;
  return static_cast<float>(k.x) / 64.f;
}

std::u32string Font::DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length; 0 marks a byte that cannot start one, such as a
    // stray continuation byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // Keeps the payload bits of the first byte; each further byte adds six. C3 A9 gives 3, then 3
    // * 64 + 0x29 = 0xE9.
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cb >> 6) != 2) ok = false;
      c = (c << 6) | (cb & 0x3F);
    }
    out.push_back(ok ? c : U'\uFFFD');
    // A bad sequence advances by one byte only, so what follows is still read: C3 41 becomes
    // U+FFFD and then 'A'.
    i += ok ? static_cast<std::size_t>(len) : 1;
  }
  return out;
}

}  // namespace engine
