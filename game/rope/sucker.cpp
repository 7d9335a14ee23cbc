/*
 * Drives blend shape 0 of a skinned mesh from an observable value between enable and disable.
 */
#include "game/rope/sucker.hpp"

namespace game {

void Sucker::VisitFields(engine::FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("_skinnedMesh", _skinnedMesh);
}

void Sucker::SetWeight(float weight) {
  engine::SkinnedMeshRenderer* mesh = _skinnedMesh.Get();
  if (mesh && mesh->sharedMesh() && !mesh->sharedMesh()->blendShapes.empty()) mesh->SetBlendShapeWeight(0, weight);
}

void Sucker::OnCreate() {
  engine::SkinnedMeshRenderer* mesh = _skinnedMesh.Get();
  if (mesh && mesh->sharedMesh() && !mesh->sharedMesh()->blendShapes.empty())
    _defaultValue = mesh->GetBlendShapeWeight(0);
}

void Sucker::OnEnable() {
  // ShapeValue 0 gives weight 100, 0.25 gives 75 and 1 gives 0.
  _compositeDisposable.Add(ShapeValue.Subscribe([this](const float& value) { SetWeight(100.f - value * 100.f); }));
}

void Sucker::OnDisable() {
  // Unsubscribing comes first, so no later ShapeValue can overwrite the restored weight.
  _compositeDisposable.Clear();
  SetWeight(_defaultValue);
}

}  // namespace game
