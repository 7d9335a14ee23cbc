/*
 * Collects vertices and indices in CPU arrays, copies them to GPU buffers and draws ranges of them
 * as triangles. The order is Clear, fill, Upload, then any number of Draw calls; the shader
 * program is the caller's to bind.
 */
#include "engine/render/dynamic_geometry.hpp"

#include <epoxy/gl.h>

#include <cstddef>

namespace engine {

void DynamicGeometry::AddQuad(const ColoredVertex& a, const ColoredVertex& b, const ColoredVertex& c,
                              const ColoredVertex& d) {
  // Indices count from the vertices already present: with 4 there, the new quad gets 4, 5, 6 and
  // 4, 6, 7.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  vertices.push_back(d);
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void DynamicGeometry::Upload() {
  // Also true when the GL context has changed, in which case all three objects are made again.
  if (!vao_.valid()) {
    vao_ = GlObject::Make(GlKind::VertexArray);
    vbo_ = GlObject::Make(GlKind::Buffer);
    ebo_ = GlObject::Make(GlKind::Buffer);
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    // The vertex array records this binding, so binding it below also brings back the index buffer
    // for the second glBufferData.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_.id());
    constexpr GLsizei stride = sizeof(ColoredVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ColoredVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ColoredVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ColoredVertex, color)));
  }
  glBindVertexArray(vao_.id());
  // Orphaning: a fresh store each frame, so the driver never waits on last frame's draw.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ColoredVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STREAM_DRAW);
}

void DynamicGeometry::Draw(std::size_t first, std::size_t count) const {
  if (count == 0) return;
  glBindVertexArray(vao_.id());
  // The offset is in bytes: starting at index 6 means byte 24.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
}

}  // namespace engine
