#pragma once
// One entry of the UI configuration: a UI template and whether it is created in the first batch.

#include "engine/content/template.hpp"
#include "engine/core/fields.hpp"

namespace corvane {

struct UIEntityData {
  // May be empty: the entry is then skipped.
  engine::AssetRef<engine::Template> Prefab;
  bool LoadAtStartUp = false;

  void VisitFields(engine::FieldVisitor& v) {
    v.Field("Prefab", Prefab);
    v.Field("LoadAtStartUp", LoadAtStartUp);
  }
};

}  // namespace corvane
