/*
 * Fills an engine with a fixed showcase of render and UI features, with every position, colour and
 * size written in the code. BuildDemoScene sets the global fog and ambient light first, then adds
 * the camera, sun, solid shapes, rope, sparks and finally the UI tree. Three local helpers carry
 * the repetition: Primitive makes a coloured mesh object, UiChild a laid-out UI node, and Label a
 * UiChild with text on it. Each returns a reference to what it made, which the caller uses to
 * adjust that item or to parent further nodes under it.
 */
#include "app/demo_scene.hpp"

#include <cmath>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/rope/cup_mesh.hpp"

namespace app {

using namespace engine;

namespace {

// Every call makes a new material, so tuning one shape afterwards, such as the outline on "Enemy",
// leaves the others alone. The name goes to both the object and its material and need not be
// unique: all six pillars share one.
MeshRenderer& Primitive(Engine& e, const char* name, PrimitiveMesh mesh, Vec3 pos, Vec3 scale, Color color) {
  auto& o = e.CreateObject(name);
  o.transform().SetPosition(pos);
  o.transform().SetLocalScale(scale);
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetMesh(mesh);
  auto m = std::make_shared<Material>("Standard");
  m->SetName(name);
  m->SetColor(color);
  r.SetSharedMaterial(m);
  return r;
}

RectTransform& UiChild(SceneObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
  auto& o = parent.CreateChild(name);
  // The same layer number as the canvas object, so the whole UI tree sits on one layer; change
  // both together.
  o.SetLayer(5);
  RectTransform& rt = EnsureRectTransform(o);
  rt.SetLayout(anchorMin, anchorMax, Vec2(0.5f), pos, size);
  return rt;
}

Text& Label(SceneObject& parent, const char* name, const char* text, int size, Vec2 pos, Vec2 boxSize, Color c) {
  // Both anchors are the parent's centre, so pos is an offset from the middle of the parent, not
  // from a corner.
  RectTransform& rt = UiChild(parent, name, Vec2(0.5f), Vec2(0.5f), pos, boxSize);
  auto& t = rt.gameObject().AddComponent<Text>();
  t.SetText(text);
  t.SetFontSize(size);
  t.SetAlignment(TextAnchor::MiddleCenter);
  t.SetColor(c);
  t.SetRaycastTarget(false);
  return t;
}

}  // namespace

// Nothing is cleared first, so a second call on the same engine adds a second set of objects.
// References are held while more objects are created (canvasObj is used again after the whole
// panel is built), so object and component addresses must stay stable.
void BuildDemoScene(Engine& e) {
  RenderSettings& env = RenderSettings::Current();
  env.ambientLight = Color(0.38f, 0.4f, 0.48f, 1.f);
  env.fog = true;
  env.fogColor = Color(0.62f, 0.72f, 0.82f, 1.f);
  env.fogStartDistance = 8.f;
  env.fogEndDistance = 40.f;

  auto& camObj = e.CreateObject("Main Camera");
  camObj.SetTag("MainCamera");
  camObj.transform().SetPosition(Vec3(0.f, 4.5f, -9.f));
  camObj.transform().LookAt(Vec3(0.f, 1.f, 0.f));
  auto& cam = camObj.AddComponent<Camera>();
  // Matching the background to the fog lets distant shapes fade into it without a visible edge.
  // The fog colour must therefore be set before this line.
  cam.SetBackgroundColor(env.fogColor);
  cam.SetFieldOfView(55.f);

  auto& sun = e.CreateObject("Sun");
  sun.transform().SetEulerAngles(Vec3(50.f, 30.f, 0.f));
  sun.AddComponent<Light>().SetIntensity(0.9f);

  Primitive(e, "Ground", PrimitiveMesh::Plane, Vec3(0.f), Vec3(6.f, 1.f, 6.f), Color(0.45f, 0.55f, 0.42f, 1.f));
  for (int i = 0; i < 6; ++i) {
    // Six pillars spaced evenly about x = 0: -14, -8.4, -2.8, 2.8, 8.4 and 14.
    float x = -14.f + static_cast<float>(i) * 5.6f;
    Primitive(e, "Pillar", PrimitiveMesh::Box, Vec3(x, 2.f, 16.f), Vec3(1.5f, 4.f, 1.5f), Color(0.7f, 0.66f, 0.6f, 1.f));
  }
  auto& crate = Primitive(e, "Crate", PrimitiveMesh::Box, Vec3(-2.6f, 0.75f, 1.f), Vec3(1.5f), Color(0.85f, 0.35f, 0.2f, 1.f));
  crate.transform().SetEulerAngles(Vec3(0.f, 25.f, 0.f));
  auto& enemy = Primitive(e, "Enemy", PrimitiveMesh::Capsule, Vec3(0.3f, 1.f, 2.f), Vec3(0.8f, 1.f, 0.8f),
                          Color(0.25f, 0.4f, 0.85f, 1.f));
  enemy.material()->SetFloat("_Outline", 2.f);
  auto& cocoon = Primitive(e, "Cocoon", PrimitiveMesh::Capsule, Vec3(2.8f, 2.2f, 1.5f), Vec3(0.7f, 0.8f, 0.7f),
                           Color(0.8f, 0.3f, 0.3f, 1.f));
  cocoon.material()->SetFloat("_Blend", 0.8f);
  // Shares x and z with the cocoon, so the two stay on one vertical axis; move them together.
  Primitive(e, "Perch", PrimitiveMesh::Cylinder, Vec3(2.8f, 1.8f, 1.5f), Vec3(0.15f, 1.8f, 0.15f),
            Color(0.35f, 0.3f, 0.28f, 1.f));
  Primitive(e, "Ball", PrimitiveMesh::Sphere, Vec3(-0.6f, 0.5f, -2.5f), Vec3(1.f), Color(0.95f, 0.85f, 0.3f, 1.f));
  // Starts with no built-in mesh because the game's own cup mesh is set just below; the call still
  // supplies the transform and material.
  auto& cup =
      Primitive(e, "Tip", PrimitiveMesh::None, Vec3(1.3f, 2.6f, -1.f), Vec3(0.6f), Color(0.9f, 0.3f, 0.5f, 1.f));
  cup.SetMesh(game::CupMesh::kKind);
  cup.transform().LookAt(Vec3(4.f, 3.5f, 2.f));

  // A rope sagging from the tip to a perch.
  auto& rope = e.CreateObject("Rope");
  auto& line = rope.AddComponent<LineRenderer>();
  // b repeats the position of "Tip", so the rope's last point meets the cup. Nothing links them:
  // moving one means editing the other.
  const Vec3 a(-2.5f, 3.6f, -1.f), b(1.3f, 2.6f, -1.f);
  line.SetPositionCount(64);
  for (int i = 0; i < 64; ++i) {
    // Dividing by 63, one less than the point count, makes t run from exactly 0 to exactly 1, so
    // the last point reaches b.
    float t = static_cast<float>(i) / 63.f;
    // A straight line from a to b, lowered by a half sine wave that is zero at both ends. Near the
    // middle the line is at y = 3.1 and the sag is 1.1, so the rope hangs to about y = 2.0.
    line.SetPosition(i, a + (b - a) * t + Vec3(0.f, -1.1f * std::sin(t * math::kPi), 0.f));
  }
  line.SetWidth(0.07f);
  line.SetStartColor(Color(1.f, 1.f, 1.f, 1.f));
  line.SetEndColor(Color(0.85f, 0.9f, 1.f, 1.f));
  line.material()->SetTextureScale("_MainTex", Vec2(12.f, 1.f));

  auto& sparks = e.CreateObject("Sparks");
  // Directly above "Enemy", with the same x and z.
  sparks.transform().SetPosition(Vec3(0.3f, 2.4f, 2.f));
  sparks.transform().SetEulerAngles(Vec3(-90.f, 0.f, 0.f));
  auto& ps = sparks.AddComponent<ParticleSystem>();
  ps.rateOverTime = 60.f;
  ps.startSpeed = Vec2(1.5f, 3.f);
  ps.startLifetime = Vec2(0.6f, 1.2f);
  ps.startSize = Vec2(0.12f, 0.25f);
  ps.gravityModifier = 0.3f;
  ps.angle = 35.f;
  ps.startColor = Color(1.f, 0.75f, 0.3f, 1.f);
  // Alpha ends at 0, so sparks fade out instead of vanishing abruptly.
  ps.endColor = Color(1.f, 0.2f, 0.1f, 0.f);
  ps.bursts.push_back({0.f, 40});

  // UI: a blurred panel with a title, a play button and a level label.
  e.CreateObject("EventSystem").AddComponent<EventSystem>();
  auto& canvasObj = e.CreateObject("Canvas");
  canvasObj.SetLayer(5);
  canvasObj.AddComponent<Canvas>();
  canvasObj.AddComponent<CanvasScaler>();

  RectTransform& panel = UiChild(canvasObj, "BlurPanel", Vec2(0.5f), Vec2(0.5f), Vec2(0.f, -380.f), Vec2(900.f, 700.f));
  auto& panelImg = panel.gameObject().AddComponent<Image>();
  panelImg.SetSprite(Sprite::Create(BuiltinTexture::RoundedRect));
  panelImg.SetType(ImageType::Sliced);
  panelImg.SetPixelsPerUnitMultiplier(2.f);
  panelImg.SetColor(Color(0.85f, 0.9f, 1.f, 1.f));
  // A separate material for the panel alone; the button and level images are not given it.
  auto blur = std::make_shared<Material>("UI/Blur");
  blur->SetFloat("_Size", 6.f);
  panelImg.SetMaterial(blur);

  // Offsets add up through the tree: 180 above the panel's centre, itself 380 below the canvas
  // centre, puts the title 200 below the canvas centre.
  Label(panel.gameObject(), "Title", "CORVANE", 120, Vec2(0.f, 180.f), Vec2(860.f, 160.f), Color(1.f));
  Label(panel.gameObject(), "Subtitle", "Swing, aim, release. Stay unseen.", 46, Vec2(0.f, 60.f), Vec2(860.f, 80.f),
        Color(0.1f, 0.12f, 0.2f, 1.f));
  RectTransform& button = UiChild(panel.gameObject(), "PlayButton", Vec2(0.5f), Vec2(0.5f), Vec2(0.f, -170.f),
                                  Vec2(520.f, 170.f));
  auto& buttonImg = button.gameObject().AddComponent<Image>();
  buttonImg.SetSprite(Sprite::Create(BuiltinTexture::RoundedRect));
  buttonImg.SetType(ImageType::Sliced);
  buttonImg.SetPixelsPerUnitMultiplier(2.f);
  buttonImg.SetColor(Color(0.98f, 0.62f, 0.18f, 1.f));
  // The image on this object is what the pointer can hit, since Label turns raycasts off for the
  // text lying over it.
  button.gameObject().AddComponent<Button>();
  Label(button.gameObject(), "Label", "PLAY", 80, Vec2(0.f), Vec2(500.f, 150.f), Color(1.f));

  // Anchored to the middle of the canvas's top edge, so the label keeps its distance from the top
  // at any canvas height, while the panel follows the centre.
  RectTransform& top = UiChild(canvasObj, "LevelIndicator", Vec2(0.5f, 1.f), Vec2(0.5f, 1.f), Vec2(0.f, -110.f),
                               Vec2(600.f, 110.f));
  auto& topImg = top.gameObject().AddComponent<Image>();
  topImg.SetSprite(Sprite::Create(BuiltinTexture::RoundedRect));
  topImg.SetType(ImageType::Sliced);
  topImg.SetColor(Color(0.f, 0.f, 0.f, 0.45f));
  Label(top.gameObject(), "Text", "Level 3", 64, Vec2(0.f), Vec2(580.f, 100.f), Color(1.f));
}

}  // namespace app
