#pragma once
// A UI manager on a canvas, configured from the test templates under fixtures/.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/asset_database.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "tests/framework/core/ui/ui_test_entities.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace uitest {

class UITest : public corvane::testing::CorvaneTest {
 protected:
  UITest() : assets_(std::filesystem::path(CORVANE_TEST_DATA) / "framework" / "core" / "ui" / "fixtures") {
    Journal().clear();
  }
  ~UITest() override { Journal().clear(); }

  engine::AssetDatabase& assets() { return assets_; }

  // `config` empty: no configuration asset. `configure` runs before the manager's lifecycle starts. M is
  // the manager's class (UIManager or a subclass).
  template <class M = corvane::UIManager>
  M& MakeManager(const std::string& config = "ui/ui_config.asset.json",
                 const std::function<void(corvane::UIManager&)>& configure = {}) {
    auto object = std::make_unique<engine::SceneObject>("UIManager", std::make_unique<engine::RectTransform>());
    object->SetLayer(5);
    object->AddComponent<engine::Canvas>();
    object->AddComponent<engine::CanvasScaler>();
    auto& manager = object->AddComponent<M>();
    if (!config.empty()) manager._uiConfig = assets_.Load<corvane::UIConfig>(config);
    manager._logEnabled = true;
    if (configure) configure(manager);
    engine().activeScene().Adopt(std::move(object));
    return manager;
  }

  // Every configured entity registered (the second batch takes one update step each).
  corvane::UIManager& MakeReadyManager() {
    corvane::UIManager& m = MakeManager();
    Frames(8);
    return m;
  }

  template <class T>
  T& Get(corvane::UIManager& m) {
    T* e = m.ResolveUIEntity<T>();
    if (!e) throw std::runtime_error("not registered");
    return *e;
  }

  std::vector<std::string> TakeJournal() {
    std::vector<std::string> out = std::move(Journal());
    Journal().clear();
    return out;
  }

 private:
  engine::AssetDatabase assets_;
};

}  // namespace uitest
