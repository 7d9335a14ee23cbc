#pragma once
// EnemyConfig: what an enemy perceives. A horizontal vision cone (full opening angle, range, and how far
// above and below the eye a target may stand) closed by a line-of-sight ray on `visionMask`, and a
// hearing radius that walls do not stop. Shared by reference: every CEnemy points to one asset.

#include <cstdint>

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"

namespace game {

class EnemyConfig final : public engine::Asset {
  ENGINE_OBJECT(EnemyConfig, engine::Asset)

 public:
  // Degrees, half on each side of the enemy's facing.
  float visionAngle = 30.f;
  float visionRange = 10.f;
  float visionHeightAbove = 1.f;
  float visionHeightBelow = 3.f;
  // Layers that block or answer the line-of-sight ray; -1 is every layer.
  int visionMask = -1;
  float areaOfHearingRadius = 30.f;

  std::uint32_t VisionLayerMask() const { return static_cast<std::uint32_t>(visionMask); }

  void VisitFields(engine::FieldVisitor& v) override {
    Asset::VisitFields(v);
    v.Field("visionAngle", visionAngle);
    v.Field("visionRange", visionRange);
    v.Field("visionHeightAbove", visionHeightAbove);
    v.Field("visionHeightBelow", visionHeightBelow);
    v.Field("visionMask", visionMask);
    v.Field("areaOfHearingRadius", areaOfHearingRadius);
  }
};

}  // namespace game
