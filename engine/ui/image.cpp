/*
 * Builds the quads of a UI picture in its rect's local space. The rect is first narrowed to the
 * sprite's aspect if asked, then drawn as nine patches for a sliced sprite, or else as one quad
 * that the fill amount may cut short.
 */
#include "engine/ui/image.hpp"

#include <algorithm>

#include "engine/ui/rect_transform.hpp"

namespace engine {

void Image::SetFillAmount(float a) { fillAmount_ = std::clamp(a, 0.f, 1.f); }

const Texture2D& Image::mainTexture() const {
  return sprite_ ? *sprite_->texture() : Graphic::mainTexture();
}

void Image::Populate(DynamicGeometry& out, const Color& c) {
  RectTransform& rt = rectTransform();
  const Mat4& m = rt.localToWorldMatrix();
  Rect r = rt.rect();
  Vec4 uv = sprite_ ? sprite_->uvRect() : Vec4(0.f, 0.f, 1.f, 1.f);

  if (preserveAspect_ && sprite_ && type_ != ImageType::Sliced) {
    Vec2 s = sprite_->size();
    float aspect = s.y > 0.f ? s.x / s.y : 1.f;
    // The side that is too long is cut and the pivot shares out the rest: a square sprite in a 200
    // x 100 rect becomes 100 wide and, with pivot 0.5, moves 50 to the right.
    if (r.width / std::max(r.height, 1e-6f) > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * rt.pivot().x;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * rt.pivot().y;
      r.height = h;
    }
  }

  if (type_ == ImageType::Sliced && sprite_) {
    // Nine patches: the border keeps its size (in reference pixels), the middle stretches.
    Vec4 b = sprite_->border() * borderScale_;
    Vec2 tex = Vec2(static_cast<float>(sprite_->texture()->width()), static_cast<float>(sprite_->texture()->height()));
    // Leaves out borderScale_, which changes the drawn size of the border but not the texels it
    // shows.
    Vec4 bu = sprite_->border() / Vec4(tex.x, tex.y, tex.x, tex.y);
    // Borders larger than the rect shrink in proportion.
    float sx = (b.x + b.z) > r.width && (b.x + b.z) > 0.f ? r.width / (b.x + b.z) : 1.f;
    // Borders of 30 and 30 in a height of 40 are scaled by 40/60 to 20 each, leaving no middle.
    float sy = (b.y + b.w) > r.height && (b.y + b.w) > 0.f ? r.height / (b.y + b.w) : 1.f;
    float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
    float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
    float us[4] = {uv.x, uv.x + bu.x, uv.z - bu.z, uv.z};
    float vs[4] = {uv.y, uv.y + bu.y, uv.w - bu.w, uv.w};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Drops empty patches, such as those of a zero border.
        if (xs[i + 1] - xs[i] <= 0.f || ys[j + 1] - ys[j] <= 0.f) continue;
        out.AddQuad(Vertex(m, xs[i], ys[j], us[i], vs[j], c), Vertex(m, xs[i], ys[j + 1], us[i], vs[j + 1], c),
                    Vertex(m, xs[i + 1], ys[j + 1], us[i + 1], vs[j + 1], c),
                    Vertex(m, xs[i + 1], ys[j], us[i + 1], vs[j], c));
      }
    return;
  }

  float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  float u0 = uv.x, u1 = uv.z, v0 = uv.y, v1 = uv.w;
  if (type_ == ImageType::Filled) {
    if (fillAmount_ <= 0.f) return;
    const float f = fillAmount_;
    if (fillMethod_ == FillMethod::Horizontal) {
      if (fillOrigin_ == 0) {
        // Position and u are cut by the same fraction, so the picture is cropped, not squeezed:
        // 0.25 of a 200 wide rect shows the left 50 with the left quarter of the sprite.
        x1 = x0 + (x1 - x0) * f;
        u1 = u0 + (u1 - u0) * f;
      } else {
        x0 = x1 - (x1 - x0) * f;
        u0 = u1 - (u1 - u0) * f;
      }
    } else {
      if (fillOrigin_ == 0) {
        y1 = y0 + (y1 - y0) * f;
        v1 = v0 + (v1 - v0) * f;
      } else {
        y0 = y1 - (y1 - y0) * f;
        v0 = v1 - (v1 - v0) * f;
      }
    }
  }
  out.AddQuad(Vertex(m, x0, y0, u0, v0, c), Vertex(m, x0, y1, u0, v1, c), Vertex(m, x1, y1, u1, v1, c),
              Vertex(m, x1, y0, u1, v0, c));
}

void Image::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v.Field("sprite", sprite_);
  v.Field("imageType", type_);
  v.Field("fillMethod", fillMethod_);
  v.Field("fillAmount", fillAmount_);
  v.Field("fillOrigin", fillOrigin_);
  v.Field("preserveAspect", preserveAspect_);
  v.Field("pixelsPerUnitMultiplier", borderScale_);
  // A visitor may write the field without going through SetFillAmount, so the range is restored
  // here.
  fillAmount_ = std::clamp(fillAmount_, 0.f, 1.f);
}

}  // namespace engine
