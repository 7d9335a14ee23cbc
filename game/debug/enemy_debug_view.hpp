#pragma once
// EnemyDebugView: a developer's view of what the enemies perceive and do, drawn over the level: each
// enemy's vision cone at eye height, its hearing circle, its patrol route and where its agent is headed,
// and a label with its state, its wait and how many comrades see and hear it. Off until switched on:
// by the --debug-ai flag (ShowAtStart) or the F3 key in the window. It reads the enemies' components
// and changes nothing in play.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/platform/key_presses.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/ui/text.hpp"

namespace game {

class CEnemy;

class EnemyDebugView final : public engine::Behaviour {
  ENGINE_OBJECT(EnemyDebugView, engine::Behaviour)

 public:
  static constexpr std::string_view TOGGLE_KEY = "F3";
  static constexpr int CONE_SEGMENTS = 16;
  static constexpr int CIRCLE_SEGMENTS = 48;
  static constexpr float LINE_WIDTH = 0.05f;
  // Metres above the enemy's root where its label sits.
  static constexpr float LABEL_HEIGHT = 2.6f;

  // Every view created from now on in this engine run starts shown (the --debug-ai flag); each run
  // starts with it off. Throws std::logic_error when there is no engine.
  static void ShowAtStart(bool shown);

  bool shown() const { return shown_; }
  void SetShown(bool shown);
  void Toggle() { SetShown(!shown_); }

  // The lines and labels drawn last (tests read them).
  struct EnemyMarks {
    engine::LineRenderer* cone = nullptr;
    engine::LineRenderer* hearing = nullptr;
    engine::LineRenderer* route = nullptr;
    engine::LineRenderer* heading = nullptr;
    engine::Text* label = nullptr;
  };
  const std::vector<EnemyMarks>& marks() const { return marks_; }
  // The label's text for an enemy.
  static std::string LabelOf(const CEnemy& enemy);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  EnemyMarks& MarksAt(std::size_t index);
  void Draw(std::size_t index, const CEnemy& enemy);
  void HideFrom(std::size_t index);

  bool shown_ = false;
  engine::KeyPresses::ListenerId keyListener_ = 0;
  std::vector<EnemyMarks> marks_;
  engine::Ref<engine::SceneObject> lines_;
  engine::Ref<engine::SceneObject> labels_;
  std::vector<engine::Vec3> points_;  // reused
};

}  // namespace game
