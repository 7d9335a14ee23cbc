#include "game/rope/cup_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_kinds.hpp"

namespace game {

namespace {
using engine::MeshFactory;
using engine::Vec2;
using engine::Vec3;
using engine::math::kPi;
namespace math = engine::math;

// The kind the sucker's template names, from a static initialiser so that every program that links the
// game reads it.
const bool kRegistered = [] {
  engine::MeshKinds::Register(CupMesh::kKind, [] { return CupMesh::Make(0.5f, 0.4f, 24, 6); });
  return true;
}();
}  // namespace

std::shared_ptr<engine::Mesh> CupMesh::Make(float radius, float depth, int segments, int rings) {
  MeshFactory::CheckCount(segments, 3, "segments");
  MeshFactory::CheckCount(rings, 2, "rings");
  auto m = std::make_shared<engine::Mesh>();
  m->name = "Cup";
  const float thickness = radius * 0.08f;
  // Profile of the outer skin in (radius, z): a bowl from the apex to the rim.
  auto profile = [&](float t, bool closed) {
    float r = radius * std::sin(t * kPi * 0.5f);
    float z = depth * t * t;
    if (closed) {
      r *= 1.f - 0.75f * t * t;
      z += depth * 0.8f * t * t;
    }
    return Vec2(r, z);
  };
  // Around +Z: revolve in the XY plane.
  auto place = [](Vec2 rz, float a) { return Vec3(rz.x * std::cos(a), rz.x * std::sin(a), rz.y); };
  std::vector<Vec3> closedPositions;
  for (int skin = 0; skin < 2; ++skin) {
    const auto base = static_cast<std::uint32_t>(m->positions.size());
    for (int i = 0; i <= rings; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(rings);
      float dt = 1.f / static_cast<float>(rings * 4);
      for (int s = 0; s <= segments; ++s) {
        float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 p = place(profile(t, false), a);
        // Normal of the surface: perpendicular to the profile tangent, pointing away from the axis.
        Vec2 tan = profile(std::min(t + dt, 1.f), false) - profile(std::max(t - dt, 0.f), false);
        Vec2 nrz = glm::normalize(Vec2(tan.y, -tan.x));
        if (nrz.x < 0.f) nrz = -nrz;
        Vec3 n = math::SafeNormalize(Vec3(nrz.x * std::cos(a), nrz.x * std::sin(a), nrz.y));
        if (i == 0) n = Vec3(0, 0, -1);
        Vec3 closedP = place(profile(t, true), a);
        if (skin == 1) {  // inner skin: offset inwards, facing the mouth
          p += -n * thickness;
          closedP += -n * thickness;
          n = -n;
        }
        MeshFactory::AddVertex(*m, p, n, Vec2(static_cast<float>(s) / static_cast<float>(segments), t));
        closedPositions.push_back(closedP);
      }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i)
      for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        std::uint32_t a = base + i * row + s;
        MeshFactory::AddQuad(*m, a, a + 1, a + row + 1, a + row);
      }
  }
  engine::BlendShape closed;
  closed.name = "Closed";
  for (std::size_t i = 0; i < m->positions.size(); ++i) closed.deltaPositions.push_back(closedPositions[i] - m->positions[i]);
  MeshFactory::FixWinding(*m);
  m->blendShapes.push_back(std::move(closed));
  return m;
}

}  // namespace game
