/*
 * Builds meshes by appending vertices with outward normals, then triangles in whatever order suits
 * the loops, and lets FixWinding turn each triangle to agree with its normals. Round shapes
 * describe a bottom-to-top profile that Revolve spins around Y, and a cylinder adds two Disc caps;
 * the other shapes place their corners directly. FixWinding has to run last, because it corrects
 * just the triangles already in the index list.
 */
#include "engine/render/mesh_factory.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
using math::kPi;

// A surface of revolution around Y from a profile of (radius, y, normal radial part, normal y part).
struct ProfilePoint {
  // v is the texture coordinate along the profile. The normal parts may have any length, since
  // Revolve normalises them.
  float r, y, nr, ny, v;
};
// Appends one ring of segments + 1 vertices per profile point and joins neighbouring rings with
// quads. The last vertex of a ring repeats the position of the first so that u can reach 1 at the
// seam instead of running back to 0. For a rising profile the quads come out facing inward, so
// callers must run FixWinding afterwards.
void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (const auto& p : profile)
    for (int s = 0; s <= segments; ++s) {
      float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      MeshFactory::AddVertex(m, Vec3(p.r * ca, p.y, p.r * sa), math::SafeNormalize(Vec3(p.nr * ca, p.ny, p.nr * sa)),
                Vec2(static_cast<float>(s) / static_cast<float>(segments), p.v));
    }
  const auto row = static_cast<std::uint32_t>(segments + 1);
  // Written as i + 1 < size because size - 1 would wrap around for an empty profile.
  for (std::uint32_t i = 0; i + 1 < profile.size(); ++i)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // With 3 segments a ring has 4 vertices, so the first quad of an empty mesh is 0, 1, 5, 4.
      // At a pole, where the ring shrinks to a point, one triangle of each quad has practically no
      // area.
      std::uint32_t a = base + i * row + s, b = a + 1, c = a + row + 1, d = a + row;
      MeshFactory::AddQuad(m, a, b, c, d);
    }
}

// A triangle fan with its own rim vertices, so that a cap's flat normals don't blend with the
// wall's radial ones. ny is 1 for a cap facing up and -1 for one facing down; the index order is
// the same for both.
void Disc(Mesh& m, float radius, float y, float ny, int segments) {
  auto center = MeshFactory::AddVertex(m, Vec3(0.f, y, 0.f), Vec3(0.f, ny, 0.f), Vec2(0.5f));
  std::uint32_t first = static_cast<std::uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    MeshFactory::AddVertex(m, Vec3(radius * std::cos(a), y, radius * std::sin(a)), Vec3(0.f, ny, 0.f),
              Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
  }
  for (int s = 0; s < segments; ++s)
    m.indices.insert(m.indices.end(), {center, first + static_cast<std::uint32_t>(s),
                                       first + static_cast<std::uint32_t>(s) + 1});
}

}  // namespace

// The corners must follow one another around the quad, since a-c becomes the shared diagonal.
void MeshFactory::AddQuad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Pushing to all three arrays together keeps them one entry per vertex, which FixWinding relies
// on.
std::uint32_t MeshFactory::AddVertex(Mesh& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

void MeshFactory::CheckCount(int count, int min, const char* name) {
  if (count < min) throw std::invalid_argument(std::string(name) + ": at least " + std::to_string(min) + " expected");
}

// Does nothing unless there is one normal per vertex. Indices must be in range, and a mesh that
// was already drawn needs MarkChanged afterwards.
void MeshFactory::FixWinding(Mesh& m) {
  if (m.normals.size() != m.positions.size()) return;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3& a = m.positions[m.indices[i]];
    const Vec3& b = m.positions[m.indices[i + 1]];
    const Vec3& c = m.positions[m.indices[i + 2]];
    Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
    // Swapping two corners reverses the winding. In Quad the cross product points to +Z and the
    // summed normals are (0, 0, -3), so the dot product is negative and both triangles are
    // swapped. A triangle without area gives 0 and stays as it is.
    if (glm::dot(glm::cross(b - a, c - a), n) < 0.f) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

// Each face gets four vertices of its own, 24 in all, because a shared corner could hold just one
// normal.
std::shared_ptr<Mesh> MeshFactory::Box(const Vec3& size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  const Vec3 h = size * 0.5f;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face.
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 v = glm::cross(n, u);
    // The sum has 1 or -1 in each component, which h scales to the half size. For size (2, 4, 6)
    // and the +X face, corner(-1, -1) is (1, -1, -1) * (1, 2, 3) = (1, -2, -3).
    auto corner = [&](float su, float sv) { return (n + u * su + v * sv) * h; };
    auto a = AddVertex(*m, corner(-1, -1), n, {0, 0});
    auto b = AddVertex(*m, corner(1, -1), n, {1, 0});
    auto c = AddVertex(*m, corner(1, 1), n, {1, 1});
    auto d = AddVertex(*m, corner(-1, 1), n, {0, 1});
    AddQuad(*m, a, b, c, d);
  }
  FixWinding(*m);
  return m;
}

std::shared_ptr<Mesh> MeshFactory::Sphere(float radius, int segments, int rings) {
  CheckCount(segments, 3, "segments");
  CheckCount(rings, 2, "rings");
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    float t = static_cast<float>(r) / static_cast<float>(rings);
    // Latitude from the bottom pole to the top one: 2 rings give -90, 0 and 90 degrees, hence
    // rings + 1 profile points.
    float phi = -kPi / 2.f + kPi * t;
    profile.push_back({radius * std::cos(phi), radius * std::sin(phi), std::cos(phi), std::sin(phi), t});
  }
  Revolve(*m, profile, segments);
  FixWinding(*m);
  return m;
}

std::shared_ptr<Mesh> MeshFactory::Capsule(float radius, float height, int segments, int capRings) {
  CheckCount(segments, 3, "segments");
  CheckCount(capRings, 1, "capRings");
  auto m = std::make_shared<Mesh>();
  m->name = "Capsule";
  // Half the distance between the cap centres: radius 0.5 and height 2 give 0.5. A height below
  // the diameter clamps to 0, leaving a sphere of the given radius.
  const float half = std::max(height * 0.5f - radius, 0.f);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= capRings; ++r) {  // bottom cap, pole to equator
    float phi = -kPi / 2.f + kPi / 2.f * static_cast<float>(r) / static_cast<float>(capRings);
    profile.push_back({radius * std::cos(phi), -half + radius * std::sin(phi), std::cos(phi), std::sin(phi), 0.f});
  }
  // The equator is pushed a second time at +half; the strip Revolve makes between the two equators
  // is the straight wall.
  for (int r = 0; r <= capRings; ++r) {  // top cap, equator to pole
    float phi = kPi / 2.f * static_cast<float>(r) / static_cast<float>(capRings);
    profile.push_back({radius * std::cos(phi), half + radius * std::sin(phi), std::cos(phi), std::sin(phi), 1.f});
  }
  // Replaces the placeholder v values with one proportional to height: for radius 0.5 and height 2
  // the equators at y -0.5 and 0.5 get 0.25 and 0.75.
  for (auto& p : profile) p.v = (p.y + height * 0.5f) / height;
  Revolve(*m, profile, segments);
  FixWinding(*m);
  return m;
}

std::shared_ptr<Mesh> MeshFactory::Cylinder(float radius, float height, int segments) {
  CheckCount(segments, 3, "segments");
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  const float h = height * 0.5f;
  Revolve(*m, {{radius, -h, 1.f, 0.f, 0.f}, {radius, h, 1.f, 0.f, 1.f}}, segments);
  Disc(*m, radius, h, 1.f, segments);
  Disc(*m, radius, -h, -1.f, segments);
  FixWinding(*m);
  return m;
}

std::shared_ptr<Mesh> MeshFactory::Plane(float size, int subdivisions) {
  CheckCount(subdivisions, 1, "subdivisions");
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  const auto n = static_cast<std::uint32_t>(subdivisions);
  for (std::uint32_t z = 0; z <= n; ++z)
    for (std::uint32_t x = 0; x <= n; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(n), v = static_cast<float>(z) / static_cast<float>(n);
      AddVertex(*m, Vec3((u - 0.5f) * size, 0.f, (v - 0.5f) * size), Vec3(0, 1, 0), Vec2(u, v));
    }
  for (std::uint32_t z = 0; z < n; ++z)
    for (std::uint32_t x = 0; x < n; ++x) {
      // Rows hold n + 1 vertices. With 2 subdivisions, the cell at x 1, z 0 uses 1, 2, 5, 4.
      std::uint32_t a = z * (n + 1) + x;
      AddQuad(*m, a, a + 1, a + n + 2, a + n + 1);
    }
  FixWinding(*m);
  return m;
}

std::shared_ptr<Mesh> MeshFactory::Quad() {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  const Vec3 n(0, 0, -1);
  auto a = AddVertex(*m, {-0.5f, -0.5f, 0}, n, {0, 0});
  auto b = AddVertex(*m, {0.5f, -0.5f, 0}, n, {1, 0});
  auto c = AddVertex(*m, {0.5f, 0.5f, 0}, n, {1, 1});
  auto d = AddVertex(*m, {-0.5f, 0.5f, 0}, n, {0, 1});
  AddQuad(*m, a, b, c, d);
  FixWinding(*m);
  return m;
}

}  // namespace engine
