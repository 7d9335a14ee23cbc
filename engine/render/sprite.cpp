/*
 * Pairs a texture with the pixel rectangle, pivot and scale to draw it by. Create builds a checked
 * sprite in code; a loaded one gets its texture's name in VisitFields and the texture itself in
 * OnLoaded.
 */
#include "engine/render/sprite.hpp"

#include <stdexcept>

namespace engine {

Sprite::Sprite() : texture_(Texture2D::Builtin(BuiltinTexture::White)) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Vec4 rect, Vec2 pivot,
                                       float pixelsPerUnit, Vec4 border) {
  if (!texture) throw std::invalid_argument("texture: null");
  // The negated test refuses NaN too.
  if (!(pixelsPerUnit > 0.f)) throw std::invalid_argument("pixelsPerUnit: must be positive");
  auto s = std::make_shared<Sprite>();
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  s->pixelsPerUnit_ = pixelsPerUnit;
  s->border_ = border;
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(BuiltinTexture texture) {
  auto s = Create(Texture2D::Builtin(texture));
  s->builtin_ = texture;
  s->SetName(std::string(EnumName(texture)));
  return s;
}

// A rect without area stands for the whole texture, whose size is read on each call.
Vec4 Sprite::rect() const {
  if (rect_.z > 0.f && rect_.w > 0.f) return rect_;
  return Vec4(0.f, 0.f, static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
}

// In a 64 x 64 texture, rect (16, 8, 32, 16) gives (0.25, 0.125, 0.75, 0.375).
Vec4 Sprite::uvRect() const {
  Vec4 r = rect();
  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  return Vec4(r.x / w, r.y / h, (r.x + r.z) / w, (r.y + r.w) / h);
}

Vec2 Sprite::size() const {
  Vec4 r = rect();
  return Vec2(r.z, r.w);
}

void Sprite::VisitFields(FieldVisitor& v) {
  Asset::VisitFields(v);
  v.Field("texture", builtin_);
  v.Field("rect", rect_);
  v.Field("pivot", pivot_);
  v.Field("pixelsPerUnit", pixelsPerUnit_);
  Vec4 b = border_;
  v.Field("border", b);
  border_ = b;
}

void Sprite::OnLoaded() {
  texture_ = Texture2D::Builtin(builtin_);
  // A loaded scale that is not positive falls back to 100, where Create would throw.
  if (!(pixelsPerUnit_ > 0.f)) pixelsPerUnit_ = 100.f;
}

}  // namespace engine
