/*
 * Switches a hierarchy's renderers off and on by the main camera's distance. The renderers are
 * gathered once at start, and each late update passes the distance test to Show, which acts only
 * on a change.
 */
#include "engine/render/camera_proximity_hide.hpp"

#include <glm/geometric.hpp>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"

namespace engine {

void CameraProximityHide::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("distance", distance_);
  v.Field("point", point_);
}

void CameraProximityHide::OnStart() {
  renderers_.clear();
  for (Renderer* r : gameObject().GetComponentsDerivedInChildren<Renderer>(true)) renderers_.emplace_back(r);
  hiddenByUs_.reserve(renderers_.size());
}

void CameraProximityHide::OnLateUpdate() {
  const Camera* camera = Camera::main();
  if (!camera) return;
  const Transform& at = point_ ? *point_.Get() : transform();
  Show(glm::length(camera->transform().position() - at.position()) >= distance_);
}

// Restores the renderers, as a disabled component would no longer do so.
void CameraProximityHide::OnDisable() { Show(true); }

void CameraProximityHide::Show(bool shown) {
  // Needed for more than speed: hiding twice would clear hiddenByUs_ and find every renderer
  // already off, leaving none to restore.
  if (shown == !hidden_) return;
  hidden_ = !shown;
  if (hidden_) {
    hiddenByUs_.clear();
    for (const auto& ref : renderers_)
      if (Renderer* r = ref.Get(); r && r->enabled()) {
        r->SetEnabled(false);
        hiddenByUs_.push_back(ref);
      }
  } else {
    for (const auto& ref : hiddenByUs_)
      if (Renderer* r = ref.Get()) r->SetEnabled(true);
    hiddenByUs_.clear();
  }
}

}  // namespace engine
