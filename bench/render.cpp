// One frame of 500 lit boxes plus a UI layer at 1280 x 720, offscreen (llvmpipe here), glFinish each
// frame; against the floor: the same boxes with the same shader drawn by a bare loop of GL calls (grouped by
// colour, the order the engine sorts its opaque draws into).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_renderer.hpp"
#include "engine/platform/window.hpp"

namespace {

using namespace engine;

// Both the engine scene and the bare loop build this many boxes, and the counts have to agree for
// the comparison to hold. 500 fills 20 rows of 25 in BoxMatrix and divides evenly by the five
// colours, giving 100 boxes per colour.
constexpr int kBoxes = 500;
const Color kColors[5] = {{0.9f, 0.3f, 0.2f, 1.f}, {0.2f, 0.6f, 0.9f, 1.f}, {0.3f, 0.8f, 0.3f, 1.f},
                          {0.9f, 0.8f, 0.2f, 1.f}, {0.7f, 0.4f, 0.9f, 1.f}};

// Placement of box i, shared by both renderers so that they draw the same picture. Boxes fill rows
// of 25, and i % 7 staggers the depth from 20 to 26. For i = 37, x = 12 and y = 1, so the box sits
// at (0, -10.8, 22), turned by 13.69 radians. The rotation is applied on the right, which leaves
// the translation column untouched, and there is no scale.
Mat4 BoxMatrix(int i) {
  const int x = i % 25, y = i / 25;
  Mat4 m = glm::translate(Mat4(1.f), Vec3((static_cast<float>(x) - 12.f) * 1.6f, (static_cast<float>(y) - 10.f) * 1.2f,
                                           20.f + static_cast<float>(i % 7)));
  return glm::rotate(m, static_cast<float>(i) * 0.37f, Vec3(0.3f, 1.f, 0.1f));
}

// The engine's side of the comparison. Members are destroyed in reverse order of declaration, so
// the UI renderer goes before the pipeline it was built on, and the pipeline before the window.
// The camera pointer is not owned: the object created in the engine holds the component.
struct Scene {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Window> window;
  std::unique_ptr<RenderPipeline> pipeline;
  std::unique_ptr<UiRenderer> ui;
  Camera* camera = nullptr;

  Scene() {
    Log::SetConsoleEnabled(false);
    engine = std::make_unique<Engine>();
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = 1280;
    wo.height = 720;
    window = Window::Open(wo);
    pipeline = std::make_unique<RenderPipeline>();
    ui = std::make_unique<UiRenderer>(*pipeline);

    auto& cam = engine->CreateObject("Camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<Camera>();
    auto& sun = engine->CreateObject("Sun");
    sun.transform().SetEulerAngles(Vec3(40.f, 20.f, 0.f));
    sun.AddComponent<Light>();
    // One material per colour, shared by its 100 boxes. Box i takes material i % 5, the same
    // assignment the bare loop gets by striding through the boxes in fives.
    std::vector<std::shared_ptr<Material>> mats;
    for (const Color& c : kColors) {
      mats.push_back(std::make_shared<Material>("Standard"));
      mats.back()->SetColor(c);
    }
    for (int i = 0; i < kBoxes; ++i) {
      auto& o = engine->CreateObject("Box");
      Mat4 m = BoxMatrix(i);
      // Column 3 of the matrix is the translation. The upper 3x3 part is a pure rotation, which
      // quat_cast requires; a scale added to BoxMatrix would be lost or distort the rotation here.
      o.transform().SetPosition(Vec3(m[3]));
      o.transform().SetRotation(glm::quat_cast(glm::mat3(m)));
      auto& r = o.AddComponent<MeshRenderer>();
      r.SetMesh(PrimitiveMesh::Box);
      r.SetSharedMaterial(mats[static_cast<std::size_t>(i % 5)]);
    }
    // The UI layer: a HUD bar with text, a panel, a few buttons' worth of images and labels.
    auto& canvasObj = engine->CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    canvasObj.AddComponent<CanvasScaler>();
    auto rounded = Sprite::Create(BuiltinTexture::RoundedRect);
    for (int i = 0; i < 8; ++i) {
      auto& o = canvasObj.CreateChild("Panel");
      auto& img = o.AddComponent<Image>();
      img.SetSprite(rounded);
      img.SetType(ImageType::Sliced);
      img.SetColor(Color(0.f, 0.f, 0.f, 0.4f));
      // The horizontal position steps by 130 from 40 for the first panel to 950 for the eighth.
      img.rectTransform().SetLayout(Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(40.f + 130.f * static_cast<float>(i), 1700.f),
                                    Vec2(120.f, 120.f));
      auto& t = o.CreateChild("Label").AddComponent<Text>();
      t.SetText("Level " + std::to_string(i + 1));
      t.SetFontSize(28);
      t.SetColor(Color(1.f));
      t.rectTransform().Stretch();
    }
    // The engine steps once before any measuring. The benchmarks then call only RenderFrame, so
    // the timed frames contain no further engine step.
    engine->RunFrames(1);
  }
};

// Built on the first call and kept until exit. The benchmark library may call a benchmark function
// several times while choosing its iteration count, and this way the scene is neither rebuilt nor
// duplicated; the callers also fetch it before their timed loops.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The floor: one program, one vertex array, per box a model matrix, a normal matrix and a colour.
struct BareLoop {
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  GLint uModel, uNormal, uColor, uViewProj, uLightDir, uLightColor, uAmbient, uST;
  // Worked out once in the constructor and indexed by box number, so that Frame spends its time on
  // GL calls and not on matrix arithmetic.
  std::vector<Mat4> models;
  std::vector<glm::mat3> normals;

  // Compiles one stage with the engine's preamble in front of the source. GL copies the text
  // during glShaderSource, so the local string may go afterwards. A stage that does not compile
  // shows up as a link failure in the constructor.
  static GLuint Stage(GLenum type, std::string_view src) {
    std::string full = ShaderProgram::Preamble(false) + std::string(src);
    const char* p = full.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    return s;
  }

  // Needs a current GL context, which is why the benchmarks call TheScene() before declaring a
  // BareLoop.
  BareLoop() {
    GLuint vs = Stage(GL_VERTEX_SHADER, ShaderLibrary::VertexSource(BuiltinProgram::Lit));
    GLuint fs = Stage(GL_FRAGMENT_SHADER, ShaderLibrary::FragmentSource(BuiltinProgram::Lit));
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("bare loop program does not link");
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // A name that is not an active uniform gives location -1, and glUniform calls silently ignore
    // that.
    uModel = glGetUniformLocation(program, "u_model");
    uNormal = glGetUniformLocation(program, "u_normalMatrix");
    uColor = glGetUniformLocation(program, "u_color");
    uViewProj = glGetUniformLocation(program, "u_viewProj");
    uLightDir = glGetUniformLocation(program, "u_lightDir");
    uLightColor = glGetUniformLocation(program, "u_lightColor");
    uAmbient = glGetUniformLocation(program, "u_ambient");
    uST = glGetUniformLocation(program, "u_mainTexST");

    const Mesh& box = *Mesh::Primitive(PrimitiveMesh::Box);
    std::vector<float> v;
    for (int i = 0; i < box.vertexCount(); ++i) {
      auto k = static_cast<std::size_t>(i);
      // Interleaved as position, normal and uv: 8 floats, or 32 bytes, per vertex. The attribute
      // pointers below rely on this, with offsets 0, 12 and 24.
      v.insert(v.end(), {box.positions[k].x, box.positions[k].y, box.positions[k].z, box.normals[k].x,
                         box.normals[k].y, box.normals[k].z, box.uvs[k].x, box.uvs[k].y});
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ebo);
    // The vertex array records this binding, so it must be bound first; Frame then binds only the
    // vertex array and still finds its indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(box.indices.size() * 4), box.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    count = static_cast<GLsizei>(box.indices.size());
    for (int i = 0; i < kBoxes; ++i) {
      models.push_back(BoxMatrix(i));
      normals.push_back(glm::transpose(glm::inverse(glm::mat3(models.back()))));
    }
  }
  ~BareLoop() {
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
  }

  // Sets its framebuffer, viewport, blend, depth and culling state on every call, because in the
  // interleaved benchmark RenderFrame runs in between and may leave other values.
  void Frame(const Mat4& viewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1280, 720);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // Must precede glClear, which leaves the depth buffer alone while depth writes are masked off.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glClearColor(0.19f, 0.3f, 0.47f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glUniformMatrix4fv(uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    Vec3 l = glm::normalize(Vec3(0.3f, -0.6f, 0.7f));
    glUniform3f(uLightDir, l.x, l.y, l.z);
    glUniform3f(uLightColor, 1.f, 0.96f, 0.9f);
    glUniform3f(uAmbient, 0.36f, 0.38f, 0.44f);
    glUniform4f(uST, 1.f, 1.f, 0.f, 0.f);
    glBindVertexArray(vao);
    // Grouped by colour, as a hand-written loop would: the colour is set once per group.
    for (int group = 0; group < 5; ++group) {
      const Color& c = kColors[group];
      glUniform4f(uColor, c.r, c.g, c.b, c.a);
      // Group 2, for example, draws boxes 2, 7, 12 up to 497. The five groups together make 500
      // draw calls but only five colour changes.
      for (int i = group; i < kBoxes; i += 5) {
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(models[static_cast<std::size_t>(i)]));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(normals[static_cast<std::size_t>(i)]));
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      }
    }
  }
};

void BM_EngineFrameBoxesAndUi(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.pipeline->RenderFrame();
    // Waits for the queued drawing to complete, so the iteration measures the rendering and not
    // just the submission of commands.
    glFinish();
  }
  state.counters["draws"] = s.pipeline->lastDrawCalls();
  state.counters["uiBatches"] = s.ui->lastBatchCount();
}

void BM_BareLoopBoxes(benchmark::State& state) {
  Scene& s = TheScene();
  BareLoop bare;
  // Taken once from the scene's camera, so the floor sees the boxes from the engine's viewpoint.
  const Mat4 viewProj = s.camera->projectionMatrix() * s.camera->worldToCameraMatrix();
  for (auto _ : state) {
    bare.Frame(viewProj);
    glFinish();
  }
}

// Both frames alternately in one loop, so that both see the same machine load (this runs on a shared
// machine): the counters are the medians of each, in milliseconds, and their ratio.
void BM_InterleavedEngineAgainstFloor(benchmark::State& state) {
  Scene& s = TheScene();
  BareLoop bare;
  const Mat4 viewProj = s.camera->projectionMatrix() * s.camera->worldToCameraMatrix();
  std::vector<double> engineMs, floorMs;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    s.pipeline->RenderFrame();
    // Without this wait, engine work still queued would be charged to the floor's interval, which
    // starts at t1.
    glFinish();
    auto t1 = Clock::now();
    bare.Frame(viewProj);
    glFinish();
    auto t2 = Clock::now();
    engineMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    floorMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  auto median = [](std::vector<double>& v) {
    // Partially sorts in place, enough to put the middle element in position. For an even count it
    // takes the upper of the two middle values: 1, 3, 5, 9 gives 5. The vector must not be empty.
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double e = median(engineMs), f = median(floorMs);
  state.counters["engine_ms"] = e;
  state.counters["floor_ms"] = f;
  // Above 1 the engine is slower than the floor: 6 ms against 4 ms gives 1.5.
  state.counters["ratio"] = e / f;
}

// The time reported for this one covers both frames of an iteration, so the separate costs are in
// its counters.
BENCHMARK(BM_InterleavedEngineAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareLoopBoxes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EngineFrameBoxesAndUi)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
