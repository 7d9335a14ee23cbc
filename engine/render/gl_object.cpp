/*
 * Owns one OpenGL object name together with the id of the context it was made in. Make generates a
 * name and the constructor stamps it with the current context; valid compares that stamp with the
 * context current now, and Reset deletes only when they match. Moving passes on both name and
 * stamp.
 */
#include "engine/render/gl_object.hpp"

#include <epoxy/gl.h>

#include <stdexcept>
#include <utility>

#include "engine/platform/window.hpp"

namespace engine {

std::uint64_t CurrentGlContext() {
  Window* w = Window::Current();
  return w ? w->contextId() : 0;
}

GlObject::GlObject(GlKind kind, unsigned id) : kind_(kind), id_(id), context_(CurrentGlContext()) {}

// The source is left with zeros, so its destructor deletes nothing.
GlObject::GlObject(GlObject&& o) noexcept
    : kind_(o.kind_), id_(std::exchange(o.id_, 0)), context_(std::exchange(o.context_, 0)) {}

GlObject& GlObject::operator=(GlObject&& o) noexcept {
  if (this != &o) {
    // Frees the object held so far, which would otherwise leak once its name is overwritten.
    Reset();
    kind_ = o.kind_;
    id_ = std::exchange(o.id_, 0);
    context_ = std::exchange(o.context_, 0);
  }
  return *this;
}

bool GlObject::valid() const { return id_ != 0 && context_ != 0 && context_ == CurrentGlContext(); }

void GlObject::Reset() {
  // Names are plain numbers that another context may use for its own objects, so deleting there
  // could destroy something unrelated. The name is then just dropped below.
  if (id_ != 0 && valid()) {
    GLuint id = id_;
    switch (kind_) {
      case GlKind::Buffer: glDeleteBuffers(1, &id); break;
      case GlKind::VertexArray: glDeleteVertexArrays(1, &id); break;
      case GlKind::Texture: glDeleteTextures(1, &id); break;
      case GlKind::Shader: glDeleteShader(id); break;
      case GlKind::Program: glDeleteProgram(id); break;
      case GlKind::Framebuffer: glDeleteFramebuffers(1, &id); break;
      case GlKind::Renderbuffer: glDeleteRenderbuffers(1, &id); break;
    }
  }
  id_ = 0;
  context_ = 0;
}

GlObject GlObject::Make(GlKind kind) {
  // Checked first, since GL calls need a current context.
  if (CurrentGlContext() == 0) throw std::logic_error("GlObject::Make: no OpenGL context (open a Window first)");
  GLuint id = 0;
  switch (kind) {
    case GlKind::Buffer: glGenBuffers(1, &id); break;
    case GlKind::VertexArray: glGenVertexArrays(1, &id); break;
    case GlKind::Texture: glGenTextures(1, &id); break;
    case GlKind::Framebuffer: glGenFramebuffers(1, &id); break;
    case GlKind::Renderbuffer: glGenRenderbuffers(1, &id); break;
    case GlKind::Program: id = glCreateProgram(); break;
    case GlKind::Shader: throw std::logic_error("GlObject::Make: shaders need a stage; use glCreateShader");
  }
  return GlObject(kind, id);
}

}  // namespace engine
