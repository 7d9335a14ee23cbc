#pragma once
// The static geometry of a level as one triangle soup, in world space: every non-trigger collider under
// the root that is not carried by a Rigidbody (bodies move: characters, dropped guns). Boxes and meshes are
// taken as they are; spheres and capsules by their bounding boxes. Triangles are wound so that their
// (v1 - v0) x (v2 - v0) normal points out of the solid (up for a floor), as Recast needs.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class SceneObject;

struct NavMeshGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices per triangle

  static NavMeshGeometry Collect(SceneObject& root);
  void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
  // Twelve triangles of a box given by its centre, half extents and rotation, wound outwards.
  void AddBox(const Vec3& center, const Vec3& half, const Quat& rotation);

  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  // A fingerprint of the exact coordinates: equal geometry gives equal hashes.
  std::uint64_t Hash() const;
};

}  // namespace engine
