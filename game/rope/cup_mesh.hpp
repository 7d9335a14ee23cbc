#pragma once
// The rope tip's suction cup: a bowl around +Z (mouth forward, apex at the origin), with an outer and an
// inner skin. Blend shape 0, "Closed", pulls the rim in and forward into a bud at weight 100. Content
// names it as a mesh kind ("mesh": "Cup"): radius 0.5, depth 0.4.

#include <memory>

#include "engine/render/mesh.hpp"

namespace game {

class CupMesh {
 public:
  static constexpr const char* kKind = "Cup";

  // Throws std::invalid_argument for fewer than 3 segments or 2 rings.
  static std::shared_ptr<engine::Mesh> Make(float radius, float depth, int segments, int rings);
};

}  // namespace game
