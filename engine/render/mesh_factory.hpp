#pragma once
// Generated meshes: every mesh of the game is built here (no model files).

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
  // The rope tip's suction cup: a bowl around +Z (mouth forward, apex at the origin), with an outer and an
  // inner skin. Blend shape 0, "Closed", pulls the rim in and forward into a bud at weight 100.
  static std::shared_ptr<Mesh> Cup(float radius, float depth, int segments, int rings);

  // Makes every triangle's winding agree with its vertex normals (see Mesh).
  static void FixWinding(Mesh& mesh);
};

}  // namespace engine
