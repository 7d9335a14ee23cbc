#pragma once
// Generated meshes: the engine's primitives, and the building blocks for meshes made elsewhere (there
// are no model files).

#include <cstdint>
#include <memory>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class MeshFactory {
 public:
  static std::shared_ptr<Mesh> Box(const Vec3& size);
  // Centred at the origin.
  static std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings);
  // Along Y, total height (caps included).
  static std::shared_ptr<Mesh> Capsule(float radius, float height, int segments, int capRings);
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments);
  // On XZ facing +Y, `subdivisions` quads per side.
  static std::shared_ptr<Mesh> Plane(float size, int subdivisions);
  // 1 x 1 on XY facing -Z.
  static std::shared_ptr<Mesh> Quad();

  // Makes every triangle's winding agree with its vertex normals (see Mesh).
  static void FixWinding(Mesh& mesh);

  // Building blocks for meshes made elsewhere (the layers above make their own special shapes).
  // Appends a vertex; its index.
  static std::uint32_t AddVertex(Mesh& mesh, const Vec3& position, const Vec3& normal, const Vec2& uv);
  // Two triangles a-b-c and a-c-d.
  static void AddQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
  // Throws std::invalid_argument "NAME: at least MIN expected" for a count below min.
  static void CheckCount(int count, int min, const char* name);
};

}  // namespace engine
