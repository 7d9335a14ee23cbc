#pragma once
// Vertex-coloured triangles rebuilt every frame (UI, lines, particles, sprites): CPU arrays kept between
// frames (no per-frame allocation once grown) and streamed into one buffer.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gl_object.hpp"

namespace engine {

struct ColoredVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

class DynamicGeometry {
 public:
  std::vector<ColoredVertex> vertices;
  std::vector<std::uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  // Corners in order around the quad (either winding: culling is off for these).
  void AddQuad(const ColoredVertex& a, const ColoredVertex& b, const ColoredVertex& c, const ColoredVertex& d);
  // Sends the arrays to the GPU and binds the vertex array.
  void Upload();
  // Draws `count` indices from `first` (after Upload).
  void Draw(std::size_t first, std::size_t count) const;
  void DrawAll() const { Draw(0, indices.size()); }

 private:
  GlObject vao_, vbo_, ebo_;
};

}  // namespace engine
