#pragma once
// A perspective (or orthographic) camera looking along its transform's +Z.
//
// Coordinate spaces: screen = pixels of the camera's pixel rectangle on the screen, origin bottom-left,
// z = distance in front of the camera along its forward axis; viewport = the same rectangle as 0..1.

#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ray.hpp"
#include "engine/core/rect.hpp"

namespace engine {

ENGINE_ENUM(CameraClearFlags, SolidColor, DepthOnly, Nothing)

class Camera : public Behaviour {
  ENGINE_OBJECT(Camera, Behaviour)

 public:
  // The enabled camera tagged "MainCamera" (the first enabled camera when none is tagged); null if none.
  static Camera* main();
  // Enabled cameras in drawing order (ascending depth, then order of enabling).
  static std::vector<Camera*> allCameras();

  float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void SetFieldOfView(float degrees);
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float v);
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float v);
  // Width / height of the pixel rectangle unless set explicitly.
  float aspect() const;
  void SetAspect(float aspect);
  void ResetAspect() { aspectOverride_ = 0.f; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool on) { orthographic_ = on; }
  float orthographicSize() const { return orthoSize_; }  // half the view height, world units
  void SetOrthographicSize(float s) { orthoSize_ = s; }

  const Color& backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }
  CameraClearFlags clearFlags() const { return clear_; }
  void SetClearFlags(CameraClearFlags f) { clear_ = f; }
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  std::uint32_t cullingMask() const { return static_cast<std::uint32_t>(cullingMask_); }
  void SetCullingMask(std::uint32_t mask) { cullingMask_ = static_cast<int>(mask); }
  // Normalised viewport rectangle on the screen.
  const Rect& rect() const { return rect_; }
  void SetRect(const Rect& r) { rect_ = r; }
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }

  Mat4 projectionMatrix() const;
  Mat4 worldToCameraMatrix() const;

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  // From the near plane through the point.
  Ray ViewportPointToRay(const Vec3& viewport) const;
  Ray ScreenPointToRay(const Vec3& screen) const;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float fieldOfView_ = 60.f;
  float near_ = 0.3f;
  float far_ = 1000.f;
  float aspectOverride_ = 0.f;
  bool orthographic_ = false;
  float orthoSize_ = 5.f;
  Color background_{0.19f, 0.3f, 0.47f, 1.f};
  CameraClearFlags clear_ = CameraClearFlags::SolidColor;
  float depth_ = 0.f;
  int cullingMask_ = -1;
  Rect rect_{0.f, 0.f, 1.f, 1.f};
  std::uint64_t enableOrder_ = 0;
};

}  // namespace engine
