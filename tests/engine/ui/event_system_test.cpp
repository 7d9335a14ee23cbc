#include "engine/ui/event_system.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/pointer_event_trigger.hpp"
#include "tests/engine/ui/ui_test_scene.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

// Records every event it gets as "<object>:<event>".
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  ENGINE_OBJECT(Recorder, Behaviour)

 public:
  std::vector<std::string>* log = nullptr;
  std::vector<PointerEventData> data;
  void Note(const char* what, PointerEventData& e) {
    log->push_back(gameObject().GetName() + ":" + what);
    data.push_back(e);
  }
  void OnPointerDown(PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(PointerEventData& e) override { Note("click", e); }
  void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
  void OnDrag(PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Note("end", e); }
};

// Logs down, up and click, and runs `action` from the handler named by `when`.
class SwitchesOff : public Behaviour,
                    public IPointerDownHandler,
                    public IPointerUpHandler,
                    public IPointerClickHandler {
  ENGINE_OBJECT(SwitchesOff, Behaviour)

 public:
  std::vector<std::string>* log = nullptr;
  std::string when;
  std::function<void()> action;
  void Note(const std::string& what) {
    log->push_back(what);
    if (what == when) action();
  }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
};

class EventSystemTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    Screen::Reset();
    Screen::SetSize(540, 960);  // half the reference: one reference pixel is half a screen pixel
    Input::Reset();
    testing::MakeEventSystem(engine());
    canvas_ = &testing::MakeCanvas(engine());
  }
  void TearDown() override { Input::Reset(); }

  Recorder& Add(Image& img) {
    auto& r = img.gameObject().AddComponent<Recorder>();
    r.log = &log_;
    return r;
  }
  // Screen pixels from reference pixels (scale 0.5 here).
  static Vec2 S(float x, float y) { return Vec2(x, y) * 0.5f; }

  SceneObject* canvas_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(EventSystemTest, PressAndReleaseOnTheSameTargetClicks) {
  auto& rec = Add(testing::MakeImage(*canvas_, "A", Vec2(100, 100), Vec2(200, 200)));
  Input::PointerDown(S(150, 150));
  Input::PointerUp(S(160, 150));  // moved less than the threshold: still a click
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
  ASSERT_EQ(rec.data.size(), 3u);
  EXPECT_EQ(rec.data[2].pressPosition, S(150, 150));
  EXPECT_EQ(rec.data[2].position, S(160, 150));
}

TEST_F(EventSystemTest, ReleaseElsewhereOrAfterADragDoesNotClick) {
  testing::MakeImage(*canvas_, "Floor", Vec2(0, 0), Vec2(1080, 1920));
  Add(testing::MakeImage(*canvas_, "A", Vec2(100, 100), Vec2(200, 200)));
  Input::PointerDown(S(150, 150));
  Input::PointerUp(S(900, 900));  // over another target (no handler there)
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:up"}));
  log_.clear();
  // Out and back in: the drag began, so no click even though the release is on A.
  Input::PointerDown(S(150, 150));
  Input::PointerMove(S(290, 150));
  Input::PointerUp(S(150, 150));
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:begin", "A:drag", "A:up", "A:end"}));
}

TEST_F(EventSystemTest, DragBeginsOnlyPastTheThresholdOfTenReferencePixels) {
  auto& rec = Add(testing::MakeImage(*canvas_, "A", Vec2(0, 0), Vec2(1080, 1920)));
  struct Row {
    float move;       // reference pixels from the press
    bool begins;
  };
  // 9.9 stays below; exactly 10 starts (the threshold is inclusive); 10 screen pixels would be 20 here.
  for (Row row : {Row{9.9f, false}, Row{10.f, true}, Row{20.f, true}}) {
    log_.clear();
    Input::PointerDown(S(500, 500));
    Input::PointerMove(S(500 + row.move, 500));
    Frames(1);
    bool began = std::find(log_.begin(), log_.end(), "A:begin") != log_.end();
    EXPECT_EQ(began, row.begins) << "move " << row.move;
    Input::PointerUp(S(500 + row.move, 500));
    Frames(1);
  }
  // Drag events carry the movement since the previous event.
  log_.clear();
  rec.data.clear();
  Input::PointerDown(S(500, 500));
  Input::PointerMove(S(540, 500));
  Input::PointerMove(S(540, 560));
  Input::PointerUp(S(540, 560));
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:begin", "A:drag", "A:drag", "A:up", "A:end"}));
  ASSERT_EQ(rec.data.size(), 6u);
  EXPECT_EQ(rec.data[2].delta, S(40, 0));
  EXPECT_EQ(rec.data[3].delta, S(0, 60));
  EXPECT_EQ(rec.data[3].position, S(540, 560));
}

TEST_F(EventSystemTest, TopmostTargetWinsAndBlockersStopThePointer) {
  auto& under = testing::MakeImage(*canvas_, "Under", Vec2(0, 0), Vec2(1080, 1920));
  Add(under);
  auto& over = testing::MakeImage(*canvas_, "Over", Vec2(100, 100), Vec2(200, 200));
  Add(over);
  auto press = [&](Vec2 p) -> std::vector<std::string>& {
    log_.clear();
    Input::PointerDown(p);
    Input::PointerUp(p);
    Frames(1);
    return log_;
  };
  EXPECT_EQ(press(S(150, 150)).front(), "Over:down");  // later sibling is on top
  EXPECT_EQ(press(S(500, 500)).front(), "Under:down");
  over.SetRaycastTarget(false);
  EXPECT_EQ(press(S(150, 150)).front(), "Under:down");
  over.SetRaycastTarget(true);
  over.gameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
  EXPECT_EQ(press(S(150, 150)).front(), "Under:down");

  // A canvas with a higher sorting order is above every graphic of a lower one, whatever the siblings.
  auto& top = testing::MakeCanvas(engine(), 10);
  auto& topImg = testing::MakeImage(top, "Top", Vec2(0, 0), Vec2(300, 300));
  Add(topImg);
  EXPECT_EQ(press(S(150, 150)).front(), "Top:down");
  // A graphic without handlers still takes the hit: the pointer does not fall through to what is below.
  topImg.gameObject().GetComponent<Recorder>()->SetEnabled(false);
  EXPECT_TRUE(press(S(150, 150)).empty());
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerAbove) {
  auto& button = testing::MakeImage(*canvas_, "Button", Vec2(100, 100), Vec2(400, 200));
  int clicks = 0;
  auto& b = button.gameObject().AddComponent<Button>();
  b.onClick.AddListener([&] { ++clicks; });
  // The label child is a raycast target without handlers: its press goes to the button.
  testing::MakeImage(button.gameObject(), "Label", Vec2(10, 10), Vec2(100, 50));
  Input::PointerDown(S(130, 130));
  Frames(1);
  EXPECT_TRUE(b.isPressed());
  Input::PointerUp(S(130, 130));
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.isPressed());
  // Not interactable (own flag, then through a group): no click.
  b.SetInteractable(false);
  Input::PointerDown(S(130, 130));
  Input::PointerUp(S(130, 130));
  Frames(1);
  b.SetInteractable(true);
  button.gameObject().AddComponent<CanvasGroup>().SetInteractable(false);
  Input::PointerDown(S(130, 130));
  Input::PointerUp(S(130, 130));
  Frames(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ButtonTintsItsGraphicWhilePressedWithoutChangingItsColour) {
  auto& img = testing::MakeImage(*canvas_, "Button", Vec2(100, 100), Vec2(400, 200), Color(0.5f, 1.f, 1.f, 1.f));
  auto& b = img.gameObject().AddComponent<Button>();
  Frames(1);
  EXPECT_EQ(img.tint(), Color(1.f));
  Input::PointerDown(S(150, 150));
  Frames(12);  // past the 0.1 s fade
  EXPECT_NEAR(img.tint().r, b.colors().pressedColor.r, 1e-4f);
  EXPECT_EQ(img.color(), Color(0.5f, 1.f, 1.f, 1.f));
  Input::PointerUp(S(150, 150));
  Frames(12);
  EXPECT_NEAR(img.tint().r, 1.f, 1e-4f);
}

TEST_F(EventSystemTest, TriggerRepublishesEventsAndCancelEndsADragWithoutAClick) {
  auto& img = testing::MakeImage(*canvas_, "Input", Vec2(0, 0), Vec2(1080, 1920));
  auto& t = img.gameObject().AddComponent<PointerEventTrigger>();
  std::vector<std::string> got;
  t.onPointerDown.AddListener([&](const PointerEventData&) { got.push_back("down"); });
  t.onPointerUp.AddListener([&](const PointerEventData&) { got.push_back("up"); });
  t.onPointerClick.AddListener([&](const PointerEventData&) { got.push_back("click"); });
  t.onBeginDrag.AddListener([&](const PointerEventData&) { got.push_back("begin"); });
  t.onDrag.AddListener([&](const PointerEventData&) { got.push_back("drag"); });
  t.onEndDrag.AddListener([&](const PointerEventData&) { got.push_back("end"); });
  Input::PointerDown(S(500, 500));
  Input::PointerMove(S(600, 500));
  Frames(1);
  Input::CancelAll();
  Frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
}

TEST_F(EventSystemTest, SingleTouchModeFollowsOnlyTheFirstFinger) {
  Add(testing::MakeImage(*canvas_, "A", Vec2(0, 0), Vec2(1080, 1920)));
  Input::SetMultiTouchEnabled(false);
  EXPECT_TRUE(Input::PointerDown(S(100, 100), 0));
  EXPECT_FALSE(Input::PointerDown(S(800, 800), 1));
  EXPECT_FALSE(Input::PointerUp(S(800, 800), 1));
  EXPECT_TRUE(Input::PointerUp(S(100, 100), 0));
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
  // With multi-touch on, both fingers press.
  Input::SetMultiTouchEnabled(true);
  log_.clear();
  Input::PointerDown(S(100, 100), 0);
  Input::PointerDown(S(800, 800), 1);
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:down"}));
}

TEST_F(EventSystemTest, AHandlerMaySwitchTheEventSystemOffOrDestroyIt) {
  Engine::DestroyNow(EventSystem::current()->gameObject());
  enum class How { Deactivate, Disable, Destroy };
  struct Row {
    const char* when;
    How how;
    std::vector<std::string> heard;
  };
  // The release under way completes (its click still follows an up); nothing of the batch after it does.
  const std::vector<std::string> tap{"down", "up", "click"};
  for (const Row& row : {Row{"down", How::Deactivate, {"down"}}, Row{"up", How::Disable, tap},
                         Row{"up", How::Destroy, tap}, Row{"click", How::Deactivate, tap},
                         Row{"click", How::Disable, tap}, Row{"click", How::Destroy, tap}}) {
    const char* howName[] = {"deactivates", "disables", "destroys"};
    SCOPED_TRACE(std::string(row.when) + " handler " + howName[static_cast<int>(row.how)] + " the system");
    log_.clear();
    SceneObject* es = &testing::MakeEventSystem(engine());
    auto& target = testing::MakeImage(*canvas_, "Switch", Vec2(0, 0), Vec2(1080, 1920));
    auto& h = target.gameObject().AddComponent<SwitchesOff>();
    h.log = &log_;
    h.when = row.when;
    h.action = [&, how = row.how] {
      if (how == How::Deactivate) es->SetActive(false);
      if (how == How::Disable) es->GetComponent<EventSystem>()->SetEnabled(false);
      if (how == How::Destroy) Engine::DestroyNow(*es);
    };
    // Two taps in one frame, the system switched off during the first.
    Input::PointerDown(S(500, 500));
    Input::PointerUp(S(500, 500));
    Input::PointerDown(S(500, 500));
    Input::PointerUp(S(500, 500));
    Frames(1);
    EXPECT_EQ(log_, row.heard);
    EXPECT_EQ(EventSystem::current(), nullptr);

    // What the system held about the pressed object must not outlive it, nor spoil a system switched
    // back on: the next tap is an ordinary click.
    Engine::DestroyNow(target.gameObject());
    if (row.how == How::Destroy)
      es = &testing::MakeEventSystem(engine());
    else if (row.how == How::Deactivate)
      es->SetActive(true);
    else
      es->GetComponent<EventSystem>()->SetEnabled(true);
    log_.clear();
    auto& next = testing::MakeImage(*canvas_, "Next", Vec2(0, 0), Vec2(1080, 1920));
    Add(next);
    Input::PointerDown(S(500, 500));
    Input::PointerUp(S(500, 500));
    Frames(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"Next:down", "Next:up", "Next:click"}));
    Engine::DestroyNow(next.gameObject());
    Engine::DestroyNow(*es);
  }
}

TEST_F(EventSystemTest, TapsMadeWhileNoEventSystemRanNeverReachALaterScreen) {
  Engine::DestroyNow(EventSystem::current()->gameObject());
  auto& img = testing::MakeImage(*canvas_, "Button", Vec2(0, 0), Vec2(1080, 1920));
  int clicks = 0;
  auto& b = img.gameObject().AddComponent<Button>();
  b.onClick.AddListener([&] { ++clicks; });
  Frames(1);
  // A tap, and a press held on, during two seconds of a screen without an event system.
  Input::PointerDown(S(100, 100), 0);
  Input::PointerUp(S(100, 100), 0);
  Input::PointerDown(S(100, 100), 1);
  Frames(120);
  SceneObject& es = testing::MakeEventSystem(engine());
  Frames(2);
  EXPECT_EQ(clicks, 0) << "a tap from two seconds ago clicked the new screen";
  // The held press ends on the new screen without a click: it never pressed there.
  EXPECT_TRUE(Input::PointerUp(S(100, 100), 1));
  Frames(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b.isPressed());
  // A tap made just before the event system appears is still its frame's input.
  Engine::DestroyNow(es);
  Input::PointerDown(S(100, 100));
  Input::PointerUp(S(100, 100));
  testing::MakeEventSystem(engine());
  Frames(1);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine
