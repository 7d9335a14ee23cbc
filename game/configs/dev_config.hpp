#pragma once
// DevConfig: developer switches. Required by MConfig, read by nothing in the game: inert data kept so
// that development builds can grow behaviour behind them.

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"

namespace game {

class DevConfig final : public engine::Asset {
  ENGINE_OBJECT(DevConfig, engine::Asset)

 public:
  bool EnableDevPanel = false;
  bool SkipTutorial = false;
  bool DisableAds = false;

  void VisitFields(engine::FieldVisitor& v) override {
    Asset::VisitFields(v);
    v.Field("EnableDevPanel", EnableDevPanel);
    v.Field("SkipTutorial", SkipTutorial);
    v.Field("DisableAds", DisableAds);
  }
};

}  // namespace game
