#pragma once
// A text label: UTF-8 text laid out in its rect (alignment, word wrap, line spacing) with the default
// font. Sizes are in reference pixels (the canvas scales them).

#include <memory>
#include <string>

#include "engine/ui/graphic.hpp"

namespace engine {

class Font;

ENGINE_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
            LowerCenter, LowerRight)
ENGINE_ENUM(HorizontalWrapMode, Wrap, Overflow)

class Text : public Graphic {
  ENGINE_OBJECT(Text, Graphic)

 public:
  Text();
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  HorizontalWrapMode horizontalOverflow() const { return wrap_; }
  void SetHorizontalOverflow(HorizontalWrapMode m) { wrap_ = m; }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s) { lineSpacing_ = s; }
  const Font& font() const;

  // Width of the widest line and the height of all lines, in local units, as laid out now.
  Vec2 preferredSize() const;

  void Populate(DynamicGeometry& out, const Color& vertexColor) override;
  const Texture2D& mainTexture() const override;
  void VisitFields(FieldVisitor& v) override;

 private:
  struct Line {
    std::size_t begin, end;  // code point range
    float width;
  };
  // Breaks the text into lines that fit `maxWidth` (no limit when negative).
  std::vector<Line> Layout(const std::u32string& text, float scale, float maxWidth) const;
  // The decoded text and its lines, redone only when what they depend on changed (labels are drawn
  // every frame, their text changes rarely).
  void UpdateLayoutCache(float maxWidth) const;
  mutable std::string cachedText_;
  mutable float cachedScale_ = -1.f, cachedWidth_ = -2.f;
  mutable std::u32string decoded_;
  mutable std::vector<Line> lines_;

  std::string text_;
  int fontSize_ = 40;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode wrap_ = HorizontalWrapMode::Wrap;
  float lineSpacing_ = 1.f;
};

}  // namespace engine
