#pragma once
// One recoloured material of a ColorScheme: the shared material and the main colour it wears in the
// scheme. MaterialName is a label for people reading the content (the material's name).

#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/render/material.hpp"

namespace game {

struct MaterialColor {
  std::string MaterialName;
  engine::AssetRef<engine::Material> TargetMaterial;
  engine::Color ShemeColor{1.f};

  void VisitFields(engine::FieldVisitor& v) {
    v.Field("MaterialName", MaterialName);
    v.Field("TargetMaterial", TargetMaterial);
    v.Field("ShemeColor", ShemeColor);
  }
};

}  // namespace game
