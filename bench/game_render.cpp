// The shipped game from a fresh start with the autoplay bot playing (taps on the menus, aiming drags,
// ropes, jumps, guards walking); the frames timed are the 200 from one second into the first round:
//
//   BM_GameRenderAgainstFloor   one frame of the game rendered offscreen at 1080 x 1920 (llvmpipe here):
//                               the engine frame (simulation), then the render frame (glFinish). In the
//                               same loop, the floor: the GL calls of that very render frame replayed by a
//                               bare loop, the same draws in the same order with the same buffer uploads,
//                               less every call that sets state to what it already is. The time per
//                               iteration is the game's whole frame (simulation + render). Every other
//                               frame is traced and replayed. Counters (medians over the frames): fps,
//                               frame_ms, sim_ms, render_ms and floor_ms (traced frames), ratio (render
//                               over floor), render_untraced_ms (the frames between), draws, gl_calls and
//                               floor_gl_calls. Before timing, the floor's picture is checked to be the
//                               game's, pixel for pixel.
//   BM_GameSimulationHeadless   one engine frame of the same play (the same frames) headless, no GL
//                               context: fps and median_us.
//   BM_GameMemoryHeadless       resident memory of a fresh process (this program started again) playing
//   BM_GameMemoryWindow         three rounds headless, or in a 540 x 960 window (X; under xvfb-run when
//                               there is no DISPLAY): rss_mb (VmRSS after the rounds) and peak_mb
//                               (VmHWM). With no display and no xvfb-run the window run is labelled
//                               "skipped: no display".
//
// Where no offscreen GL context can be made, BM_GameRenderAgainstFloor is labelled "skipped: no GL context".
// CORVANE_BENCH_SHOTS=DIR writes the checked frame as the game drew it and as the floor drew it (PNG), and
// the GL calls of each (text).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL_video.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/screenshot.hpp"
#include "game/app_core/game_app.hpp"
#include "game/autoplay/autoplay.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1080, kHeight = 1920;
// Frames timed, from one second into the first round (the same frames in both benchmarks of play).
constexpr int kPlayFrames = 200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

game::GameOptions Options() {
  game::GameOptions o;
  o.headless = true;
  o.dataDir = "memory";
  o.seed = 11;
  return o;
}

// From the start to a round under way, one second into it.
void WarmUp(game::GameApp& app, game::Autoplay& bot) {
  while (bot.roundsStarted() == 0 && engine::Time::time() < 30.0) app.engine().Step();
  app.engine().RunFor(1.0);
}

// ---- The GL calls of a frame -------------------------------------------------------------------------
//
// libepoxy calls GL through one global function pointer per entry point: the tracer points those the
// renderer uses at its own functions, which record the call and pass it on to the driver's function.

enum class Op : std::uint8_t {
  BindFramebuffer, FrontFace, Enable, Disable, Viewport, Scissor, ClearColor, Clear, DepthMask, CullFace,
  BlendFuncSeparate, UseProgram, ActiveTexture, BindTexture, BindVertexArray, BindBuffer, BufferData,
  BufferSubData, DrawElements, DrawArrays, CopyTexSubImage2D, TexImage2D, TexParameteri, GenerateMipmap,
  PixelStorei, EnableVertexAttribArray, VertexAttribPointer, FramebufferTexture2D, Uniform1f, Uniform1i,
  Uniform2f, Uniform3f, Uniform4f, UniformMatrix3fv, UniformMatrix4fv,
};

constexpr const char* kOpNames[] = {
    "glBindFramebuffer", "glFrontFace", "glEnable", "glDisable", "glViewport", "glScissor", "glClearColor",
    "glClear", "glDepthMask", "glCullFace", "glBlendFuncSeparate", "glUseProgram", "glActiveTexture",
    "glBindTexture", "glBindVertexArray", "glBindBuffer", "glBufferData", "glBufferSubData", "glDrawElements",
    "glDrawArrays", "glCopyTexSubImage2D", "glTexImage2D", "glTexParameteri", "glGenerateMipmap",
    "glPixelStorei", "glEnableVertexAttribArray", "glVertexAttribPointer", "glFramebufferTexture2D",
    "glUniform1f", "glUniform1i", "glUniform2f", "glUniform3f", "glUniform4f", "glUniformMatrix3fv",
    "glUniformMatrix4fv",
};
static_assert(std::size(kOpNames) == static_cast<std::size_t>(Op::UniformMatrix4fv) + 1);

constexpr std::size_t kNoData = SIZE_MAX;

struct Call {
  Op op{};
  std::array<std::int64_t, 9> i{};
  std::array<float, 16> f{};
  std::size_t data = kNoData, size = 0;  // bytes in the trace's blob

  bool SameArguments(const Call& o) const { return op == o.op && i == o.i && f == o.f; }
};

struct Trace {
  std::vector<Call> calls;
  std::vector<std::uint8_t> blob;
  bool recording = false;
  // Calls that make or delete GL objects (first uses): such a frame cannot be replayed.
  int objectCalls = 0;

  void Clear() {
    calls.clear();
    blob.clear();
    objectCalls = 0;
  }
  Call& Add(Op op) {
    calls.emplace_back();
    calls.back().op = op;
    return calls.back();
  }
  void Keep(Call& c, const void* p, std::size_t n) {
    c.size = n;
    if (!p) return;
    c.data = blob.size();
    const auto* b = static_cast<const std::uint8_t*>(p);
    blob.insert(blob.end(), b, b + n);
  }
  int Draws() const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const Call& c) {
      return c.op == Op::DrawElements || c.op == Op::DrawArrays;
    }));
  }
};

Trace g_trace;

#define TRACED_GL(X)                                                                                        \
  X(glBindFramebuffer) X(glFrontFace) X(glEnable) X(glDisable) X(glViewport) X(glScissor) X(glClearColor)   \
  X(glClear) X(glDepthMask) X(glCullFace) X(glBlendFuncSeparate) X(glUseProgram) X(glActiveTexture)         \
  X(glBindTexture) X(glBindVertexArray) X(glBindBuffer) X(glBufferData) X(glBufferSubData) X(glDrawElements) \
  X(glDrawArrays) X(glCopyTexSubImage2D) X(glTexImage2D) X(glTexParameteri) X(glGenerateMipmap)             \
  X(glPixelStorei) X(glEnableVertexAttribArray) X(glVertexAttribPointer) X(glFramebufferTexture2D)          \
  X(glUniform1f) X(glUniform1i) X(glUniform2f) X(glUniform3f) X(glUniform4f) X(glUniformMatrix3fv)          \
  X(glUniformMatrix4fv) X(glGenBuffers) X(glGenVertexArrays) X(glGenTextures) X(glGenFramebuffers)          \
  X(glDeleteBuffers) X(glDeleteVertexArrays) X(glDeleteTextures) X(glDeleteFramebuffers)

// The driver's functions (what the bare loop calls) and epoxy's own pointers (restored afterwards).
#define DECLARE_GL(name) decltype(name) real_##name = nullptr, epoxy_saved_##name = nullptr;
TRACED_GL(DECLARE_GL)
#undef DECLARE_GL

Call* Rec(Op op) { return g_trace.recording ? &g_trace.Add(op) : nullptr; }

void T_glBindFramebuffer(GLenum t, GLuint fb) {
  real_glBindFramebuffer(t, fb);
  if (Call* c = Rec(Op::BindFramebuffer)) c->i = {t, fb};
}
void T_glFrontFace(GLenum m) {
  real_glFrontFace(m);
  if (Call* c = Rec(Op::FrontFace)) c->i = {m};
}
void T_glEnable(GLenum cap) {
  real_glEnable(cap);
  if (Call* c = Rec(Op::Enable)) c->i = {cap};
}
void T_glDisable(GLenum cap) {
  real_glDisable(cap);
  if (Call* c = Rec(Op::Disable)) c->i = {cap};
}
void T_glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  real_glViewport(x, y, w, h);
  if (Call* c = Rec(Op::Viewport)) c->i = {x, y, w, h};
}
void T_glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
  real_glScissor(x, y, w, h);
  if (Call* c = Rec(Op::Scissor)) c->i = {x, y, w, h};
}
void T_glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  real_glClearColor(r, g, b, a);
  if (Call* c = Rec(Op::ClearColor)) c->f = {r, g, b, a};
}
void T_glClear(GLbitfield mask) {
  real_glClear(mask);
  if (Call* c = Rec(Op::Clear)) c->i = {mask};
}
void T_glDepthMask(GLboolean on) {
  real_glDepthMask(on);
  if (Call* c = Rec(Op::DepthMask)) c->i = {on};
}
void T_glCullFace(GLenum m) {
  real_glCullFace(m);
  if (Call* c = Rec(Op::CullFace)) c->i = {m};
}
void T_glBlendFuncSeparate(GLenum a, GLenum b, GLenum c2, GLenum d) {
  real_glBlendFuncSeparate(a, b, c2, d);
  if (Call* c = Rec(Op::BlendFuncSeparate)) c->i = {a, b, c2, d};
}
void T_glUseProgram(GLuint p) {
  real_glUseProgram(p);
  if (Call* c = Rec(Op::UseProgram)) c->i = {p};
}
void T_glActiveTexture(GLenum u) {
  real_glActiveTexture(u);
  if (Call* c = Rec(Op::ActiveTexture)) c->i = {u};
}
void T_glBindTexture(GLenum t, GLuint id) {
  real_glBindTexture(t, id);
  if (Call* c = Rec(Op::BindTexture)) c->i = {t, id};
}
void T_glBindVertexArray(GLuint v) {
  real_glBindVertexArray(v);
  if (Call* c = Rec(Op::BindVertexArray)) c->i = {v};
}
void T_glBindBuffer(GLenum t, GLuint b) {
  real_glBindBuffer(t, b);
  if (Call* c = Rec(Op::BindBuffer)) c->i = {t, b};
}
void T_glBufferData(GLenum t, GLsizeiptr n, const void* p, GLenum usage) {
  real_glBufferData(t, n, p, usage);
  if (Call* c = Rec(Op::BufferData)) {
    c->i = {t, n, usage};
    g_trace.Keep(*c, p, static_cast<std::size_t>(n));
  }
}
void T_glBufferSubData(GLenum t, GLintptr off, GLsizeiptr n, const void* p) {
  real_glBufferSubData(t, off, n, p);
  if (Call* c = Rec(Op::BufferSubData)) {
    c->i = {t, off, n};
    g_trace.Keep(*c, p, static_cast<std::size_t>(n));
  }
}
void T_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
  real_glDrawElements(mode, count, type, offset);
  if (Call* c = Rec(Op::DrawElements)) c->i = {mode, count, type, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(offset))};
}
void T_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  real_glDrawArrays(mode, first, count);
  if (Call* c = Rec(Op::DrawArrays)) c->i = {mode, first, count};
}
void T_glCopyTexSubImage2D(GLenum t, GLint level, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h) {
  real_glCopyTexSubImage2D(t, level, xo, yo, x, y, w, h);
  if (Call* c = Rec(Op::CopyTexSubImage2D)) c->i = {t, level, xo, yo, x, y, w, h};
}
void T_glTexImage2D(GLenum t, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                    GLenum type, const void* p) {
  real_glTexImage2D(t, level, internal, w, h, border, format, type, p);
  if (Call* c = Rec(Op::TexImage2D)) {
    c->i = {t, level, internal, w, h, border, format, type};
    // The renderer uploads RGBA bytes only; anything else is not replayed.
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) ++g_trace.objectCalls;
    g_trace.Keep(*c, p, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  }
}
void T_glTexParameteri(GLenum t, GLenum p, GLint v) {
  real_glTexParameteri(t, p, v);
  if (Call* c = Rec(Op::TexParameteri)) c->i = {t, p, v};
}
void T_glGenerateMipmap(GLenum t) {
  real_glGenerateMipmap(t);
  if (Call* c = Rec(Op::GenerateMipmap)) c->i = {t};
}
void T_glPixelStorei(GLenum p, GLint v) {
  real_glPixelStorei(p, v);
  if (Call* c = Rec(Op::PixelStorei)) c->i = {p, v};
}
void T_glEnableVertexAttribArray(GLuint i) {
  real_glEnableVertexAttribArray(i);
  if (Call* c = Rec(Op::EnableVertexAttribArray)) c->i = {i};
}
void T_glVertexAttribPointer(GLuint i, GLint size, GLenum type, GLboolean norm, GLsizei stride, const void* p) {
  real_glVertexAttribPointer(i, size, type, norm, stride, p);
  if (Call* c = Rec(Op::VertexAttribPointer))
    c->i = {i, size, type, norm, stride, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p))};
}
void T_glFramebufferTexture2D(GLenum t, GLenum a, GLenum tt, GLuint tex, GLint level) {
  real_glFramebufferTexture2D(t, a, tt, tex, level);
  if (Call* c = Rec(Op::FramebufferTexture2D)) c->i = {t, a, tt, tex, level};
}
void T_glUniform1f(GLint l, GLfloat a) {
  real_glUniform1f(l, a);
  if (Call* c = Rec(Op::Uniform1f)) c->i = {l}, c->f = {a};
}
void T_glUniform1i(GLint l, GLint a) {
  real_glUniform1i(l, a);
  if (Call* c = Rec(Op::Uniform1i)) c->i = {l, a};
}
void T_glUniform2f(GLint l, GLfloat a, GLfloat b) {
  real_glUniform2f(l, a, b);
  if (Call* c = Rec(Op::Uniform2f)) c->i = {l}, c->f = {a, b};
}
void T_glUniform3f(GLint l, GLfloat a, GLfloat b, GLfloat c3) {
  real_glUniform3f(l, a, b, c3);
  if (Call* c = Rec(Op::Uniform3f)) c->i = {l}, c->f = {a, b, c3};
}
void T_glUniform4f(GLint l, GLfloat a, GLfloat b, GLfloat c3, GLfloat d) {
  real_glUniform4f(l, a, b, c3, d);
  if (Call* c = Rec(Op::Uniform4f)) c->i = {l}, c->f = {a, b, c3, d};
}
void T_glUniformMatrix3fv(GLint l, GLsizei n, GLboolean tr, const GLfloat* v) {
  real_glUniformMatrix3fv(l, n, tr, v);
  if (Call* c = Rec(Op::UniformMatrix3fv)) {
    c->i = {l, n, tr};
    if (n != 1) ++g_trace.objectCalls;  // one matrix a call is all the renderer sets
    else std::copy(v, v + 9, c->f.begin());
  }
}
void T_glUniformMatrix4fv(GLint l, GLsizei n, GLboolean tr, const GLfloat* v) {
  real_glUniformMatrix4fv(l, n, tr, v);
  if (Call* c = Rec(Op::UniformMatrix4fv)) {
    c->i = {l, n, tr};
    if (n != 1) ++g_trace.objectCalls;
    else std::copy(v, v + 16, c->f.begin());
  }
}
#define OBJECT_CALL(name, verb)                  \
  void T_##name(GLsizei n, verb GLuint* ids) {   \
    real_##name(n, ids);                         \
    if (g_trace.recording) ++g_trace.objectCalls; \
  }
OBJECT_CALL(glGenBuffers, )
OBJECT_CALL(glGenVertexArrays, )
OBJECT_CALL(glGenTextures, )
OBJECT_CALL(glGenFramebuffers, )
OBJECT_CALL(glDeleteBuffers, const)
OBJECT_CALL(glDeleteVertexArrays, const)
OBJECT_CALL(glDeleteTextures, const)
OBJECT_CALL(glDeleteFramebuffers, const)
#undef OBJECT_CALL

// Installed for its lifetime, in the GL context current at construction.
class GlTracer {
 public:
  GlTracer() {
#define INSTALL_GL(name)                                                            \
  {                                                                                 \
    void* p = SDL_GL_GetProcAddress(#name);                                         \
    if (!p) throw std::runtime_error("no GL entry point " #name);                   \
    std::memcpy(&real_##name, &p, sizeof p);                                        \
    epoxy_saved_##name = name;                                                      \
    name = &T_##name;                                                               \
  }
    TRACED_GL(INSTALL_GL)
#undef INSTALL_GL
  }
  ~GlTracer() {
    g_trace.recording = false;
#define RESTORE_GL(name) name = epoxy_saved_##name;
    TRACED_GL(RESTORE_GL)
#undef RESTORE_GL
  }
  GlTracer(const GlTracer&) = delete;
  GlTracer& operator=(const GlTracer&) = delete;

  void Begin() {
    g_trace.Clear();
    g_trace.recording = true;
  }
  void End() { g_trace.recording = false; }
};

// ---- The floor: the frame's calls less those that change nothing --------------------------------------

// What GL state a call sets, as a key; 0 for calls that do work (draws, clears, uploads) or change state in
// ways this does not follow (those are kept).
std::uint64_t StateKey(const Call& c, std::int64_t program, std::int64_t unit, std::int64_t vao) {
  auto key = [](std::uint64_t kind, std::int64_t a, std::int64_t b) {
    return kind << 56 | (static_cast<std::uint64_t>(a) & 0xFFFFFFF) << 28 | (static_cast<std::uint64_t>(b) & 0xFFFFFFF);
  };
  switch (c.op) {
    case Op::BindFramebuffer: return key(1, c.i[0], 0);
    case Op::FrontFace: return key(2, 0, 0);
    case Op::Enable:
    case Op::Disable: return key(3, c.i[0], 0);
    case Op::Viewport: return key(4, 0, 0);
    case Op::Scissor: return key(5, 0, 0);
    case Op::ClearColor: return key(6, 0, 0);
    case Op::DepthMask: return key(7, 0, 0);
    case Op::CullFace: return key(8, 0, 0);
    case Op::BlendFuncSeparate: return key(9, 0, 0);
    case Op::UseProgram: return key(10, 0, 0);
    case Op::ActiveTexture: return key(11, 0, 0);
    case Op::BindTexture: return key(12, unit, c.i[0]);
    case Op::BindVertexArray: return key(13, 0, 0);
    case Op::BindBuffer:
      // The element array binding belongs to the vertex array.
      return c.i[0] == GL_ELEMENT_ARRAY_BUFFER ? key(14, vao, 0) : key(15, c.i[0], 0);
    case Op::PixelStorei: return key(16, c.i[0], 0);
    case Op::Uniform1f:
    case Op::Uniform1i:
    case Op::Uniform2f:
    case Op::Uniform3f:
    case Op::Uniform4f:
    case Op::UniformMatrix3fv:
    case Op::UniformMatrix4fv: return key(17, program, c.i[0]);
    default: return 0;
  }
}

// Nothing is assumed at the start of the frame: the first setting of anything is kept.
std::vector<Call> Reduce(const std::vector<Call>& calls) {
  std::vector<Call> out;
  out.reserve(calls.size());
  std::unordered_map<std::uint64_t, const Call*> last;
  std::int64_t program = -1, unit = GL_TEXTURE0, vao = -1;
  for (const Call& c : calls) {
    const std::uint64_t k = StateKey(c, program, unit, vao);
    if (c.op == Op::UseProgram) program = c.i[0];
    if (c.op == Op::ActiveTexture) unit = c.i[0];
    if (c.op == Op::BindVertexArray) vao = c.i[0];
    if (k != 0) {
      auto [it, fresh] = last.try_emplace(k, &c);
      if (!fresh) {
        if (it->second->SameArguments(c)) continue;
        it->second = &c;
      }
    }
    out.push_back(c);
  }
  return out;
}

const void* Offset(std::int64_t v) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(v)); }

// The bare loop: straight to the driver, one call per recorded call.
void Replay(const std::vector<Call>& calls, const std::vector<std::uint8_t>& blob) {
  auto u = [](std::int64_t v) { return static_cast<GLuint>(v); };
  auto e = [](std::int64_t v) { return static_cast<GLenum>(v); };
  auto n = [](std::int64_t v) { return static_cast<GLint>(v); };
  for (const Call& c : calls) {
    const auto& i = c.i;
    const auto& f = c.f;
    const void* data = c.data == kNoData ? nullptr : blob.data() + c.data;
    switch (c.op) {
      case Op::BindFramebuffer: real_glBindFramebuffer(e(i[0]), u(i[1])); break;
      case Op::FrontFace: real_glFrontFace(e(i[0])); break;
      case Op::Enable: real_glEnable(e(i[0])); break;
      case Op::Disable: real_glDisable(e(i[0])); break;
      case Op::Viewport: real_glViewport(n(i[0]), n(i[1]), n(i[2]), n(i[3])); break;
      case Op::Scissor: real_glScissor(n(i[0]), n(i[1]), n(i[2]), n(i[3])); break;
      case Op::ClearColor: real_glClearColor(f[0], f[1], f[2], f[3]); break;
      case Op::Clear: real_glClear(static_cast<GLbitfield>(i[0])); break;
      case Op::DepthMask: real_glDepthMask(static_cast<GLboolean>(i[0])); break;
      case Op::CullFace: real_glCullFace(e(i[0])); break;
      case Op::BlendFuncSeparate: real_glBlendFuncSeparate(e(i[0]), e(i[1]), e(i[2]), e(i[3])); break;
      case Op::UseProgram: real_glUseProgram(u(i[0])); break;
      case Op::ActiveTexture: real_glActiveTexture(e(i[0])); break;
      case Op::BindTexture: real_glBindTexture(e(i[0]), u(i[1])); break;
      case Op::BindVertexArray: real_glBindVertexArray(u(i[0])); break;
      case Op::BindBuffer: real_glBindBuffer(e(i[0]), u(i[1])); break;
      case Op::BufferData: real_glBufferData(e(i[0]), static_cast<GLsizeiptr>(i[1]), data, e(i[2])); break;
      case Op::BufferSubData:
        real_glBufferSubData(e(i[0]), static_cast<GLintptr>(i[1]), static_cast<GLsizeiptr>(i[2]), data);
        break;
      case Op::DrawElements: real_glDrawElements(e(i[0]), n(i[1]), e(i[2]), Offset(i[3])); break;
      case Op::DrawArrays: real_glDrawArrays(e(i[0]), n(i[1]), n(i[2])); break;
      case Op::CopyTexSubImage2D:
        real_glCopyTexSubImage2D(e(i[0]), n(i[1]), n(i[2]), n(i[3]), n(i[4]), n(i[5]), n(i[6]), n(i[7]));
        break;
      case Op::TexImage2D:
        real_glTexImage2D(e(i[0]), n(i[1]), n(i[2]), n(i[3]), n(i[4]), n(i[5]), e(i[6]), e(i[7]), data);
        break;
      case Op::TexParameteri: real_glTexParameteri(e(i[0]), e(i[1]), n(i[2])); break;
      case Op::GenerateMipmap: real_glGenerateMipmap(e(i[0])); break;
      case Op::PixelStorei: real_glPixelStorei(e(i[0]), n(i[1])); break;
      case Op::EnableVertexAttribArray: real_glEnableVertexAttribArray(u(i[0])); break;
      case Op::VertexAttribPointer:
        real_glVertexAttribPointer(u(i[0]), n(i[1]), e(i[2]), static_cast<GLboolean>(i[3]), n(i[4]), Offset(i[5]));
        break;
      case Op::FramebufferTexture2D: real_glFramebufferTexture2D(e(i[0]), e(i[1]), e(i[2]), u(i[3]), n(i[4])); break;
      case Op::Uniform1f: real_glUniform1f(n(i[0]), f[0]); break;
      case Op::Uniform1i: real_glUniform1i(n(i[0]), n(i[1])); break;
      case Op::Uniform2f: real_glUniform2f(n(i[0]), f[0], f[1]); break;
      case Op::Uniform3f: real_glUniform3f(n(i[0]), f[0], f[1], f[2]); break;
      case Op::Uniform4f: real_glUniform4f(n(i[0]), f[0], f[1], f[2], f[3]); break;
      case Op::UniformMatrix3fv: real_glUniformMatrix3fv(n(i[0]), 1, static_cast<GLboolean>(i[2]), f.data()); break;
      case Op::UniformMatrix4fv: real_glUniformMatrix4fv(n(i[0]), 1, static_cast<GLboolean>(i[2]), f.data()); break;
    }
  }
}

// One line a call: its name, integer arguments, float arguments, bytes uploaded.
void WriteCalls(const std::string& path, const std::vector<Call>& calls) {
  std::ofstream out(path);
  for (const Call& c : calls) {
    out << kOpNames[static_cast<std::size_t>(c.op)];
    for (std::int64_t v : c.i) out << ' ' << v;
    out << " |";
    for (float v : c.f) out << ' ' << v;
    if (c.size) out << " | " << c.size << " bytes";
    out << '\n';
  }
}

// ---- Benchmarks -------------------------------------------------------------------------------------

// Pixels that differ between two RGBA images of the same size.
long DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  long n = 0;
  for (std::size_t p = 0; p + 3 < a.size() && p + 3 < b.size(); p += 4)
    if (std::memcmp(&a[p], &b[p], 4) != 0) ++n;
  return n;
}

// Why no offscreen GL context can be made here (no EGL, no software renderer); empty when one can.
std::string NoOffscreenContext() {
  try {
    engine::WindowOptions wo;
    wo.offscreen = true;
    wo.width = kWidth;
    wo.height = kHeight;
    engine::Window::Open(wo);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

void BM_GameRenderAgainstFloor(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  if (const std::string why = NoOffscreenContext(); !why.empty()) {
    state.SetLabel("skipped: no GL context (" + why + ")");
    for (auto _ : state) state.SetIterationTime(0.0);
    return;
  }
  engine::Input::Reset();
  game::GameOptions o = Options();
  o.offscreenRendering = true;
  o.width = kWidth;
  o.height = kHeight;
  game::GameApp app(o);
  game::Autoplay bot(app.engine());
  engine::RenderPipeline& pipeline = *engine::RenderPipeline::Current();
  GlTracer tracer;

  WarmUp(app, bot);
  // First draws upload meshes and textures: a few frames drawn make the timed ones the steady state.
  for (int k = 0; k < 30; ++k) {
    app.engine().Step();
    pipeline.RenderFrame();
  }
  glFinish();

  // The floor must draw the game's picture, or it is not the floor of this frame.
  {
    app.engine().Step();
    tracer.Begin();
    pipeline.RenderFrame();
    tracer.End();
    glFinish();
    const auto ours = engine::Screenshot::ReadPixels(0, 0, kWidth, kHeight);
    Replay(Reduce(g_trace.calls), g_trace.blob);
    glFinish();
    const auto floor = engine::Screenshot::ReadPixels(0, 0, kWidth, kHeight);
    if (const char* dir = std::getenv("CORVANE_BENCH_SHOTS")) {
      engine::Screenshot::WritePng(std::string(dir) + "/game_frame.png", kWidth, kHeight, ours);
      engine::Screenshot::WritePng(std::string(dir) + "/floor_frame.png", kWidth, kHeight, floor);
      WriteCalls(std::string(dir) + "/game_calls.txt", g_trace.calls);
      WriteCalls(std::string(dir) + "/floor_calls.txt", Reduce(g_trace.calls));
    }
    const long differing = DifferingPixels(ours, floor);
    if (g_trace.objectCalls != 0 || differing != 0 || g_trace.Draws() == 0) {
      const std::string why = g_trace.Draws() == 0 ? "the game's frame drew nothing"
                              : g_trace.objectCalls != 0
                                  ? "the checked frame made GL objects"
                                  : "the floor's picture differs from the game's in " + std::to_string(differing) + " pixels";
      state.SkipWithError(why.c_str());
      for (auto _ : state) {
      }
      return;
    }
  }

  std::vector<double> sim, render, untraced, floor, frame, draws, calls, floorCalls;
  int unreplayed = 0;
  std::vector<Call> reduced;
  bool traced = false;
  for (auto _ : state) {
    // Every other frame is not traced: what recording the calls costs shows beside the traced frames.
    traced = !traced;
    const Clock::time_point t0 = Clock::now();
    app.engine().Step();
    const Clock::time_point t1 = Clock::now();
    if (traced) tracer.Begin();
    pipeline.RenderFrame();
    glFinish();
    const Clock::time_point t2 = Clock::now();
    tracer.End();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    sim.push_back(Ms(t1 - t0));
    frame.push_back(Ms(t2 - t0));
    if (!traced) {
      untraced.push_back(Ms(t2 - t1));
      continue;
    }
    if (g_trace.objectCalls != 0) {
      ++unreplayed;
      continue;
    }
    reduced = Reduce(g_trace.calls);
    const Clock::time_point t3 = Clock::now();
    Replay(reduced, g_trace.blob);
    glFinish();
    const Clock::time_point t4 = Clock::now();
    render.push_back(Ms(t2 - t1));
    floor.push_back(Ms(t4 - t3));
    draws.push_back(g_trace.Draws());
    calls.push_back(static_cast<double>(g_trace.calls.size()));
    floorCalls.push_back(static_cast<double>(reduced.size()));
  }
  const double frameMs = Median(frame), renderMs = Median(render), floorMs = Median(floor);
  state.counters["fps"] = frameMs > 0 ? 1000.0 / frameMs : 0.0;
  state.counters["frame_ms"] = frameMs;
  state.counters["sim_ms"] = Median(sim);
  state.counters["render_ms"] = renderMs;
  state.counters["render_untraced_ms"] = Median(untraced);
  state.counters["floor_ms"] = floorMs;
  state.counters["ratio"] = floorMs > 0 ? renderMs / floorMs : 0.0;
  state.counters["draws"] = Median(draws);
  state.counters["gl_calls"] = Median(calls);
  state.counters["floor_gl_calls"] = Median(floorCalls);
  state.counters["unreplayed"] = unreplayed;
  state.counters["rounds"] = static_cast<double>(bot.rounds().size());
}
BENCHMARK(BM_GameRenderAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPlayFrames);

void BM_GameSimulationHeadless(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  engine::Input::Reset();
  game::GameOptions o = Options();
  // The screen of the rendered play: layouts and what hangs on them are the same work.
  o.width = kWidth;
  o.height = kHeight;
  game::GameApp app(o);
  game::Autoplay bot(app.engine());
  WarmUp(app, bot);
  std::vector<double> micros;
  micros.reserve(8192);
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    app.engine().Step();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    micros.push_back(us);
    state.SetIterationTime(us * 1e-6);
  }
  const double median = Median(micros);
  state.counters["median_us"] = median;
  state.counters["fps"] = median > 0 ? 1e6 / median : 0.0;
  state.counters["rounds"] = static_cast<double>(bot.rounds().size());
}
BENCHMARK(BM_GameSimulationHeadless)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kPlayFrames);

// ---- Resident memory, in a process of its own -------------------------------------------------------

constexpr std::string_view kMemoryChild = "--memory-child";
constexpr std::size_t kMemoryRounds = 3;
constexpr double kMemoryGameSeconds = 240.0;

long StatusKb(const std::string& status, std::string_view field) {
  const auto at = status.find(std::string(field) + ":");
  return at == std::string::npos ? -1 : std::strtol(status.c_str() + at + field.size() + 1, nullptr, 10);
}

// The child: plays, then prints "VmRSS-kB VmHWM-kB rounds" on stdout.
int MemoryChild(std::string_view mode) {
  engine::Log::SetConsoleEnabled(false);
  game::GameOptions o = Options();
  o.headless = mode == "headless";
  // In a window the clock is simulated too and the frame rate not capped: the rounds take what they take
  // to draw, not their game time.
  o.simulatedClock = !o.headless;
  try {
    game::GameApp app(o);
    game::Autoplay bot(app.engine());
    while (bot.rounds().size() < kMemoryRounds && engine::Time::time() < kMemoryGameSeconds) {
      app.engine().Step();
      if (engine::Window* w = engine::Window::Current()) w->SetTargetFrameRate(0);
    }
    std::ifstream in("/proc/self/status");
    std::stringstream status;
    status << in.rdbuf();
    std::printf("%ld %ld %zu\n", StatusKb(status.str(), "VmRSS"), StatusKb(status.str(), "VmHWM"), bot.rounds().size());
    std::fflush(stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "memory child (%s): %s\n", std::string(mode).c_str(), e.what());
    return 1;
  }
  return 0;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

struct ChildResult {
  long rssKb = -1, peakKb = -1;
  long rounds = 0;
  std::string error;  // why it did not measure
};

ChildResult RunMemoryChild(const std::vector<std::string>& args) {
  ChildResult r;
  int out[2];
  if (pipe(out) != 0) {
    r.error = "pipe failed";
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    r.error = "cannot start " + args[0] + ": " + std::strerror(spawned);
    return r;
  }
  std::string text;
  char buf[256];
  for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.error = "the playing process failed (status " + std::to_string(status) + ")";
    return r;
  }
  if (std::sscanf(text.c_str(), "%ld %ld %ld", &r.rssKb, &r.peakKb, &r.rounds) != 3 || r.rssKb < 0)
    r.error = "the playing process printed no figures: '" + text + "'";
  return r;
}

void MeasureMemory(benchmark::State& state, bool window) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args;
  if (window && !std::getenv("DISPLAY")) {
    if (!OnPath("xvfb-run")) {
      state.SetLabel("skipped: no display");
      for (auto _ : state) state.SetIterationTime(0.0);
      return;
    }
    args = {"xvfb-run", "-a"};
  }
  args.insert(args.end(), {self, std::string(kMemoryChild), window ? "window" : "headless"});
  ChildResult r;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    r = RunMemoryChild(args);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  state.counters["rss_mb"] = static_cast<double>(r.rssKb) / 1024.0;
  state.counters["peak_mb"] = static_cast<double>(r.peakKb) / 1024.0;
  state.counters["rounds"] = static_cast<double>(r.rounds);
}

void BM_GameMemoryHeadless(benchmark::State& state) { MeasureMemory(state, false); }
void BM_GameMemoryWindow(benchmark::State& state) { MeasureMemory(state, true); }
BENCHMARK(BM_GameMemoryHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_GameMemoryWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

}  // namespace

// Its own main: the same program, started again with kMemoryChild, is the process whose memory is read.
int main(int argc, char** argv) {
  if (argc == 3 && argv[1] == kMemoryChild) return MemoryChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
