#pragma once
// The UI configuration asset: every UI template the manager creates, in creation order. Loading it
// validates it: an entry whose template carries no UI entity is reported and emptied, so the manager
// only ever sees entries that are empty or carry an entity.

#include <vector>

#include "engine/core/asset.hpp"
#include "framework/core/ui/ui_entity_data.hpp"

namespace corvane {

class UIConfig final : public engine::Asset {
  ENGINE_OBJECT(UIConfig, engine::Asset)

 public:
  std::vector<UIEntityData> UIEntities;

  void VisitFields(engine::FieldVisitor& v) override { v.Field("UIEntities", UIEntities); }
  void OnLoaded() override { Validate(); }
  void Validate();
};

}  // namespace corvane
