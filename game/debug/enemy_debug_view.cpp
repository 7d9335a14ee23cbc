/*
 * Draws the enemies' perception and plans as world-space lines plus screen labels, rebuilt at
 * every late update while the view is shown. Each enemy drawn takes the next free index, and
 * MarksAt() creates the lines and label for that index the first time it is needed. Marks are
 * reused and not tied to a particular enemy, so Draw() must set every part of them, even to
 * nothing. HideFrom() then blanks the marks beyond the last enemy drawn.
 */
#include "game/debug/enemy_debug_view.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/run_state.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/ecs/entity.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_control.hpp"

namespace game {

namespace {

// None and Confused share the grey below the switch. Leaving out a default case lets compilers
// warn when a new state has no colour.
engine::Color StateColor(EnemyState state) {
  switch (state) {
    case EnemyState::Patrol: return {0.35f, 1.f, 0.45f, 0.9f};
    case EnemyState::Wait: return {1.f, 1.f, 1.f, 0.8f};
    case EnemyState::Alert: return {1.f, 0.85f, 0.2f, 0.95f};
    case EnemyState::Fire: return {1.f, 0.2f, 0.15f, 1.f};
    case EnemyState::None:
    case EnemyState::Confused: break;
  }
  return {0.5f, 0.5f, 0.5f, 0.6f};
}

const engine::Color kHearing{0.45f, 0.75f, 1.f, 0.55f};
const engine::Color kRoute{0.35f, 1.f, 0.45f, 0.6f};
const engine::Color kHeading{1.f, 0.85f, 0.2f, 0.8f};

engine::LineRenderer& MakeLine(engine::SceneObject& parent, const std::string& name) {
  engine::SceneObject& o = parent.CreateChild(name);
  auto& line = o.AddComponent<engine::LineRenderer>();
  line.SetWidth(EnemyDebugView::LINE_WIDTH);
  // The points are world positions, so the placement of the parent object must not shift them.
  line.SetUseWorldSpace(true);
  return line;
}

void SetLine(engine::LineRenderer& line, const std::vector<engine::Vec3>& points, const engine::Color& color) {
  line.SetPositions(points);
  line.SetStartColor(color);
  line.SetEndColor(color);
}

}  // namespace

namespace {
struct StartShown {
  bool shown = false;
};
}  // namespace

void EnemyDebugView::ShowAtStart(bool shown) { engine::RunState<StartShown>::Get().shown = shown; }

// The run-wide flag is copied once; later calls to ShowAtStart() do not touch this view.
void EnemyDebugView::OnCreate() { shown_ = engine::RunState<StartShown>::Read().shown; }

void EnemyDebugView::OnEnable() {
  // The callback holds a reference object and asks it for the view at each key press, so it does
  // nothing once that yields null.
  engine::Ref<EnemyDebugView> self(this);
  keyListener_ = engine::KeyPresses::Subscribe([self](std::string_view key) {
    if (key == TOGGLE_KEY)
      if (EnemyDebugView* view = self.Get()) view->Toggle();
  });
}

void EnemyDebugView::OnDisable() {
  engine::KeyPresses::Unsubscribe(keyListener_);
  keyListener_ = 0;
  // The marks are separate objects that would keep their last picture. shown_ stays as it is, so a
  // view enabled again resumes drawing by itself.
  HideFrom(0);
}

void EnemyDebugView::SetShown(bool shown) {
  shown_ = shown;
  // OnLateUpdate() returns early while hidden, so the marks have to be cleared here.
  if (!shown_) HideFrom(0);
}

std::string EnemyDebugView::LabelOf(const CEnemy& enemy) {
  std::string text = enemy.gameObject().GetName() + ": " + std::string(EnemyStateName(enemy.State));
  // The delay is added only in the two states listed here, and only if the enemy has an entity
  // with a control component. A DelayTime of 1.5 appends " 1.5s".
  if (const corvane::Entity* entity = enemy.entity())
    if (const CEnemyControl* control = entity->EComponent<CEnemyControl>())
      if (enemy.State == EnemyState::Wait || enemy.State == EnemyState::Alert) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %.1fs", static_cast<double>(control->DelayTime));
        text += buffer;
      }
  text += "\nseen by " + std::to_string(enemy.EnemyWatchers.Count()) + ", heard by " +
          std::to_string(enemy.EnemyListeners.Count());
  return text;
}

// The returned reference lasts until marks_ grows again, so a caller should not hold it across
// another call with a higher index. The component pointers inside are copied along when the vector
// moves.
EnemyDebugView::EnemyMarks& EnemyDebugView::MarksAt(std::size_t index) {
  if (!lines_) lines_ = engine::Ref<engine::SceneObject>(&gameObject().CreateChild("DebugLines"));
  if (!labels_) {
    auto canvas = std::make_unique<engine::SceneObject>("DebugLabels", std::make_unique<engine::RectTransform>());
    canvas->AddComponent<engine::Canvas>().SetSortingOrder(1000);
    labels_ = engine::Ref<engine::SceneObject>(&gameObject().AddChild(std::move(canvas)));
  }
  // Fills up to the index asked for: with two marks present, index 2 adds one, named with the
  // suffix 2.
  while (marks_.size() <= index) {
    const std::string n = std::to_string(marks_.size());
    EnemyMarks m;
    m.cone = &MakeLine(*lines_, "Cone" + n);
    m.hearing = &MakeLine(*lines_, "Hearing" + n);
    m.route = &MakeLine(*lines_, "Route" + n);
    m.heading = &MakeLine(*lines_, "Heading" + n);
    auto label = std::make_unique<engine::SceneObject>("Label" + n, std::make_unique<engine::RectTransform>());
    auto* rect = label->transformAs<engine::RectTransform>();
    // Anchoring to the lower left corner makes the anchored position count from there, as screen
    // coordinates do. The pivot at the bottom centre puts the text above the projected point.
    rect->SetAnchorMin({0.f, 0.f});
    rect->SetAnchorMax({0.f, 0.f});
    rect->SetPivot({0.5f, 0.f});
    rect->SetSizeDelta({260.f, 44.f});
    m.label = &label->AddComponent<engine::Text>();
    m.label->SetFontSize(15);
    m.label->SetAlignment(engine::TextAnchor::LowerCenter);
    m.label->SetRaycastTarget(false);
    labels_->AddChild(std::move(label));
    marks_.push_back(m);
  }
  return marks_[index];
}

void EnemyDebugView::HideFrom(std::size_t index) {
  for (std::size_t i = index; i < marks_.size(); ++i) {
    EnemyMarks& m = marks_[i];
    for (engine::LineRenderer* line : {m.cone, m.hearing, m.route, m.heading}) line->SetPositionCount(0);
    m.label->gameObject().SetActive(false);
  }
}

void EnemyDebugView::OnLateUpdate() {
  if (!shown_) return;
  // Counts only entities that have a CEnemy, so the indices have no gaps. If three are drawn and
  // five marks exist, marks 3 and 4 are hidden afterwards.
  std::size_t index = 0;
  for (corvane::Entity* entity : CEnemy::GetAllEntities())
    if (const CEnemy* enemy = entity->EComponent<CEnemy>()) Draw(index++, *enemy);
  HideFrom(index);
}

void EnemyDebugView::Draw(std::size_t index, const CEnemy& enemy) {
  EnemyMarks& m = MarksAt(index);
  const engine::Transform& root = enemy.transform();
  const engine::Vec3 base = root.position();
  const EnemyConfig* config = enemy.Config();
  const engine::Color color = StateColor(enemy.State);

  // The points buffer is shared by all four lines and cleared before each. An enemy without a
  // config or an eye leaves it empty, which erases the cone drawn earlier with this mark.
  points_.clear();
  if (config && enemy.VisionEye()) {
    const engine::Vec3 eye = enemy.VisionEye()->position();
    engine::Vec3 facing = root.forward();
    // Flattened so that a tilted body still gets a horizontal cone.
    facing.y = 0.f;
    facing = engine::math::SafeNormalize(facing);
    points_.push_back(eye);
    const float half = config->visionAngle * 0.5f;
    // Both edges are included: an angle of 30 degrees gives 17 rays from -15 to 15 in steps of
    // 1.875. With the eye at the start and end, the outline closes with 19 points.
    for (int i = 0; i <= CONE_SEGMENTS; ++i) {
      const float a = -half + config->visionAngle * static_cast<float>(i) / CONE_SEGMENTS;
      points_.push_back(eye + engine::math::AngleAxis(a, engine::math::kUp) * facing * config->visionRange);
    }
    points_.push_back(eye);
  }
  SetLine(*m.cone, points_, color);

  points_.clear();
  if (config) {
    // The last of the 49 points lies at 360 degrees, on top of the first, and closes the circle.
    // The small lift keeps it off the ground.
    for (int i = 0; i <= CIRCLE_SEGMENTS; ++i) {
      const float a = 360.f * static_cast<float>(i) / CIRCLE_SEGMENTS;
      const engine::Vec3 dir = engine::math::AngleAxis(a, engine::math::kUp) * engine::math::kForward;
      points_.push_back(base + dir * config->areaOfHearingRadius + engine::Vec3(0.f, 0.05f, 0.f));
    }
  }
  SetLine(*m.hearing, points_, kHearing);

  points_.clear();
  const corvane::Entity* entity = enemy.entity();
  const CEnemyControl* control = entity ? entity->EComponent<CEnemyControl>() : nullptr;
  if (control && control->GetPatrolData().isPatrol) {
    for (const NavMeshPoint& p : control->GetPatrolData().points)
      if (const engine::Transform* t = p.transform.Get()) points_.push_back(t->position() + engine::Vec3(0.f, 0.1f, 0.f));
    // Three or more points form a loop; with two, the way back would only cover the same segment.
    if (points_.size() > 2) points_.push_back(points_.front());
  }
  SetLine(*m.route, points_, kRoute);

  points_.clear();
  const engine::NavMeshAgent* agent = control ? control->Agent() : nullptr;
  // Shows a straight line to the destination, not the corners of the path the agent follows.
  if (agent && agent->isActiveAndEnabled() && agent->hasPath()) {
    points_.push_back(base + engine::Vec3(0.f, 0.15f, 0.f));
    points_.push_back(agent->destination() + engine::Vec3(0.f, 0.15f, 0.f));
  }
  SetLine(*m.heading, points_, kHeading);

  engine::SceneObject& labelObject = m.label->gameObject();
  const engine::Camera* camera = engine::Camera::main();
  // Without a camera the depth is -1, so the label is hidden by the same test that hides points
  // behind the camera.
  const engine::Vec3 screen = camera ? camera->WorldToScreenPoint(base + engine::Vec3(0.f, LABEL_HEIGHT, 0.f))
                                     : engine::Vec3(0.f, 0.f, -1.f);
  if (screen.z <= 0.f) {
    labelObject.SetActive(false);
    return;
  }
  labelObject.SetActive(true);
  const engine::Canvas* canvas = labels_->GetComponent<engine::Canvas>();
  // Converts pixels to canvas units: at a scale factor of 2, pixel 800 becomes 400. A missing
  // canvas or a factor of zero falls back to 1, which avoids dividing by zero.
  const float scale = canvas && canvas->scaleFactor() > 0.f ? canvas->scaleFactor() : 1.f;
  labelObject.transformAs<engine::RectTransform>()->SetAnchoredPosition({screen.x / scale, screen.y / scale});
  m.label->SetText(LabelOf(enemy));
  m.label->SetColor(color);
}

}  // namespace game
