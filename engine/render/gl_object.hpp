#pragma once
// RAII for OpenGL object names (buffers, vertex arrays, textures, shaders, programs, framebuffers).
// Move-only. An object is deleted only in the context that made it: a handle that outlives its window
// (a cached mesh after the test's context is gone) just forgets the name, since the context took it along.

#include <cstdint>

namespace engine {

enum class GlKind : std::uint8_t { Buffer, VertexArray, Texture, Shader, Program, Framebuffer, Renderbuffer };

class GlObject {
 public:
  GlObject() = default;
  // Takes ownership of `id`, made in the current context.
  GlObject(GlKind kind, unsigned id);
  ~GlObject() { Reset(); }
  GlObject(GlObject&& o) noexcept;
  GlObject& operator=(GlObject&& o) noexcept;
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;

  unsigned id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  // True while the context that made it is the current one (false for an empty handle).
  bool valid() const;
  void Reset();

  // Makes a new object of the kind in the current context (glGen* / glCreate*).
  static GlObject Make(GlKind kind);

 private:
  GlKind kind_ = GlKind::Buffer;
  unsigned id_ = 0;
  std::uint64_t context_ = 0;
};

// Id of the current GL context (0 for none); see Window::contextId.
std::uint64_t CurrentGlContext();

}  // namespace engine
