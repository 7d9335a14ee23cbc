/*
 * Breaks UTF-8 text into lines and emits a textured quad for each glyph that has an area.
 * Measuring and drawing share one cached layout, redone when the text, scale or width limit
 * changes. Lines are half-open index ranges into decoded_, so the two must be replaced together.
 * Both sides apply the same kerning and advances, which keeps the stored line widths true to what
 * is drawn.
 */
#include "engine/ui/text.hpp"

#include <stdexcept>

#include "engine/ui/font.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

Text::Text() { SetColor(Color(0.196f, 0.196f, 0.196f, 1.f)); }

void Text::SetFontSize(int size) {
  if (size <= 0) throw std::invalid_argument("size: font size must be positive");
  fontSize_ = size;
}

const Font& Text::font() const { return *Font::Default(); }

const Texture2D& Text::mainTexture() const { return font().atlas(); }

// Greedy breaking; the result has at least one line, even for an empty string. With advances of
// 10, no kerning and maxWidth 45, "ab cd" overflows at d: "ab" is stored with width 20, c is
// measured again as 10, and d brings the second line to 20.
std::vector<Text::Line> Text::Layout(const std::u32string& s, float scale, float maxWidth) const {
  const Font& f = font();
  // The advance drawing uses: kerned against the previous character of the same line.
  auto advance = [&](char32_t left, char32_t c) {
    return (f.Find(c).advance + (left ? f.Kerning(left, c) : 0.f)) * scale;
  };
  std::vector<Line> lines;
  std::size_t begin = 0;
  float width = 0.f;
  std::size_t lastSpace = std::u32string::npos;
  float widthAtSpace = 0.f;
  char32_t prev = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    const bool crlf = c == U'\r' && i + 1 < s.size() && s[i + 1] == U'\n';
    // A CR LF pair ends one line, not two; a lone CR passes through as an ordinary character.
    if (c == U'\n' || crlf) {
      lines.push_back({begin, i, width});
      if (crlf) ++i;
      begin = i + 1;
      width = 0.f;
      lastSpace = std::u32string::npos;
      prev = 0;
      continue;
    }
    float adv = advance(prev, c);
    // Requiring i > begin means a limit narrower than a glyph still puts one character on the
    // line. A space may hang over the edge instead of wrapping.
    if (maxWidth >= 0.f && width + adv > maxWidth && i > begin && c != U' ') {
      if (lastSpace != std::u32string::npos && lastSpace > begin) {
        // Break at the last space; the space itself is dropped.
        lines.push_back({begin, lastSpace, widthAtSpace});
        begin = lastSpace + 1;
        width = 0.f;
        prev = 0;
        // The carried characters are measured afresh, since the first of them no longer kerns
        // against the dropped space.
        for (std::size_t k = begin; k < i; ++k) {
          width += advance(prev, s[k]);
          prev = s[k];
        }
      } else {
        lines.push_back({begin, i, width});  // a word longer than the line: cut it
        begin = i;
        width = 0.f;
        prev = 0;
      }
      lastSpace = std::u32string::npos;
      adv = advance(prev, c);
    }
    if (c == U' ') {
      lastSpace = i;
      widthAtSpace = width;
    }
    width += adv;
    prev = c;
  }
  lines.push_back({begin, s.size(), width});
  return lines;
}

void Text::UpdateLayoutCache(float maxWidth) const {
  const float scale = static_cast<float>(fontSize_) / static_cast<float>(Font::kAtlasPixelSize);
  // Alignment and line spacing are no part of the key because they act only after breaking. The
  // initial cachedScale_ of -1 matches no real scale, so the first call fills the cache even for
  // empty text.
  if (cachedText_ == text_ && cachedScale_ == scale && cachedWidth_ == maxWidth) return;
  cachedText_ = text_;
  cachedScale_ = scale;
  cachedWidth_ = maxWidth;
  decoded_ = Font::DecodeUtf8(text_);
  lines_ = Layout(decoded_, scale, maxWidth);
}

Vec2 Text::preferredSize() const {
  const float scale = static_cast<float>(fontSize_) / static_cast<float>(Font::kAtlasPixelSize);
  UpdateLayoutCache(wrap_ == HorizontalWrapMode::Wrap ? rectTransform().rect().width : -1.f);
  float w = 0.f;
  for (const auto& l : lines_) w = std::max(w, l.width);
  return {w, static_cast<float>(lines_.size()) * font().lineHeight() * scale * lineSpacing_};
}

void Text::Populate(DynamicGeometry& out, const Color& c) {
  if (text_.empty()) return;
  const Font& f = font();
  RectTransform& rt = rectTransform();
  const Mat4& m = rt.localToWorldMatrix();
  const Rect r = rt.rect();
  const float scale = static_cast<float>(fontSize_) / static_cast<float>(Font::kAtlasPixelSize);
  UpdateLayoutCache(wrap_ == HorizontalWrapMode::Wrap ? r.width : -1.f);
  const std::u32string& s = decoded_;
  const std::vector<Line>& lines = lines_;

  const float lineH = f.lineHeight() * scale * lineSpacing_;
  const float blockH = lineH * static_cast<float>(lines.size() - 1) + (f.ascender() - f.descender()) * scale;
  const int a = static_cast<int>(alignment_);
  // Relies on the declared order of TextAnchor: MiddleRight is 5, which gives col 2 and row 1.
  const int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  // Local y points up. For a rect from -50 to 50 and a block 40 high, top is 50, 20 or -10 for the
  // three rows.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f + blockH * 0.5f : r.y + blockH;
  float baseline = top - f.ascender() * scale;
  for (const auto& line : lines) {
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - line.width) * 0.5f : r.x + r.width - line.width;
    char32_t prev = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Glyph& g = f.Find(s[i]);
      if (prev) x += f.Kerning(prev, s[i]) * scale;
      if (g.size.x > 0.f && g.size.y > 0.f) {
        float x0 = x + g.bearing.x * scale, y1 = baseline + g.bearing.y * scale;
        float x1 = x0 + g.size.x * scale, y0 = y1 - g.size.y * scale;
        out.AddQuad(Vertex(m, x0, y0, g.uv.x, g.uv.y, c), Vertex(m, x0, y1, g.uv.x, g.uv.w, c),
                    Vertex(m, x1, y1, g.uv.z, g.uv.w, c), Vertex(m, x1, y0, g.uv.z, g.uv.y, c));
      }
      x += g.advance * scale;
      prev = s[i];
    }
    baseline -= lineH;
  }
}

void Text::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v.Field("text", text_);
  v.Field("fontSize", fontSize_);
  v.Field("alignment", alignment_);
  v.Field("horizontalOverflow", wrap_);
  v.Field("lineSpacing", lineSpacing_);
  // A loaded size below 1 is raised here, where SetFontSize would throw.
  if (fontSize_ <= 0) fontSize_ = 1;
}

}  // namespace engine
