/*
 * Keeps a camera's lens and viewport settings and converts points between world, viewport and
 * screen space. The matrices are rebuilt from the transform and fields on each call, so there is
 * no cached state to refresh. Screen conversions go through viewport space, and viewport to world
 * inverts the same two matrices that world to viewport applies. Enabling a camera puts it in the
 * render registry, from which allCameras and main read.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "engine/core/scene_object.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/render_registry.hpp"

namespace engine {

Camera* Camera::main() {
  Camera* first = nullptr;
  // Walks in drawing order, so among several tagged cameras the one drawn first wins, and so does
  // the fallback.
  for (Camera* c : allCameras()) {
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

std::vector<Camera*> Camera::allCameras() {
  // A copy, so sorting leaves the registry's own list as it was.
  std::vector<Camera*> out = RenderRegistry::cameras();
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    if (a->depth_ != b->depth_) return a->depth_ < b->depth_;
    return a->enableOrder_ < b->enableOrder_;
  });
  return out;
}

void Camera::SetFieldOfView(float degrees) {
  if (!(degrees > 0.f && degrees < 180.f)) throw std::invalid_argument("degrees: field of view must be in (0, 180)");
  fieldOfView_ = degrees;
}
void Camera::SetNearClipPlane(float v) {
  if (!(v > 0.f)) throw std::invalid_argument("v: near clip plane must be positive");
  near_ = v;
}
void Camera::SetFarClipPlane(float v) {
  // Checked against the current near plane: to move both planes below it, set near first. From
  // near 10, a far of 5 throws until near has been lowered.
  if (!(v > near_)) throw std::invalid_argument("v: far clip plane must lie beyond the near plane");
  far_ = v;
}
void Camera::SetAspect(float aspect) {
  if (!(aspect > 0.f)) throw std::invalid_argument("aspect: must be positive");
  aspectOverride_ = aspect;
}

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

float Camera::aspect() const {
  // Zero means no override. Otherwise a rect half as wide as a 1920x1080 screen gives 960 / 1080,
  // about 0.89, and an empty rect gives 1.
  if (aspectOverride_ > 0.f) return aspectOverride_;
  Rect r = pixelRect();
  return r.height > 0.f ? r.width / r.height : 1.f;
}

Mat4 Camera::projectionMatrix() const {
  if (orthographic_) {
    // The size is half the height: 5 with an aspect of 2 spans -10 to 10 across and -5 to 5 up.
    float hh = orthoSize_, hw = orthoSize_ * aspect();
    return glm::orthoLH_NO(-hw, hw, -hh, hh, near_, far_);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView_), aspect(), near_, far_);
}

Mat4 Camera::worldToCameraMatrix() const {
  // Position and rotation only: the camera's scale never distorts the view.
  const Transform& t = transform();
  Vec3 p = t.position();
  return glm::lookAtLH(p, p + t.forward(), t.up());
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec4 view = worldToCameraMatrix() * Vec4(world, 1.f);
  Vec4 clip = projectionMatrix() * view;
  // In perspective, w is the depth along the view axis, so a point level with the camera would
  // divide by zero. Behind the camera w is negative and x and y come out mirrored; callers must
  // check that the returned z is positive.
  float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  Vec3 ndc = Vec3(clip) / w;
  // Maps -1..1 to 0..1, but z stays the view depth in world units, which ViewportToWorldPoint
  // needs to undo this.
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  // The point at view depth z on the line through the viewport point.
  Mat4 invProj = glm::inverse(projectionMatrix());
  Vec2 ndc(viewport.x * 2.f - 1.f, viewport.y * 2.f - 1.f);
  // Clip depths -1 and 1 are the near and far planes under the NO projections above; changing that
  // depth convention means changing these too.
  Vec4 nearH = invProj * Vec4(ndc, -1.f, 1.f);
  Vec4 farH = invProj * Vec4(ndc, 1.f, 1.f);
  Vec3 n = Vec3(nearH) / nearH.w, f = Vec3(farH) / farH.w;
  // View depth is linear along this line. With planes at 0.3 and 1000, a z of 10 gives t = 9.7 /
  // 999.7, about 0.0097. A z outside the planes extrapolates.
  float t = std::abs(f.z - n.z) > 1e-12f ? (viewport.z - n.z) / (f.z - n.z) : 0.f;
  Vec3 view = n + (f - n) * t;
  return Vec3(glm::inverse(worldToCameraMatrix()) * Vec4(view, 1.f));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vec3 Camera::ScreenToViewportPoint(const Vec3& screen) const {
  Rect r = pixelRect();
  // An empty rect yields 0 instead of dividing by zero.
  return {r.width > 0.f ? (screen.x - r.x) / r.width : 0.f, r.height > 0.f ? (screen.y - r.y) / r.height : 0.f,
          screen.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& viewport) const {
  Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Ray Camera::ViewportPointToRay(const Vec3& viewport) const {
  // The z passed in is ignored; the two clip planes fix the ray's start and direction.
  Vec3 a = ViewportToWorldPoint(Vec3(viewport.x, viewport.y, near_));
  Vec3 b = ViewportToWorldPoint(Vec3(viewport.x, viewport.y, far_));
  return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("fieldOfView", fieldOfView_);
  v.Field("nearClipPlane", near_);
  v.Field("farClipPlane", far_);
  v.Field("orthographic", orthographic_);
  v.Field("orthographicSize", orthoSize_);
  v.Field("backgroundColor", background_);
  v.Field("clearFlags", clear_);
  v.Field("depth", depth_);
  v.Field("cullingMask", cullingMask_);
  // The rect is visited as a Vec4 and copied back, so that a value the visitor writes reaches
  // rect_. Fields are visited directly, without the setters' range checks.
  Vec4 r(rect_.x, rect_.y, rect_.width, rect_.height);
  v.Field("rect", r);
  rect_ = {r.x, r.y, r.z, r.w};
}

void Camera::OnEnable() {
  // Taken afresh on each enable, so a camera switched off and on again moves behind others of
  // equal depth.
  enableOrder_ = RenderRegistry::NextCameraEnableOrder();
  RenderRegistry::Add(this);
}
void Camera::OnDisable() { RenderRegistry::Remove(this); }

}  // namespace engine
