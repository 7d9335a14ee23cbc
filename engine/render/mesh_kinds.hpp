#pragma once
// The meshes content names by kind ("mesh": "Box"): the engine's primitives, in PrimitiveMesh order,
// then the meshes the layers above register by name (their own special shapes), from static
// initialisers before any content names them. Each is built once, on first use, and shared by every
// renderer that names it.

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/render/mesh.hpp"

namespace engine {

class MeshKinds {
 public:
  using Factory = std::function<std::shared_ptr<Mesh>()>;

  // Throws std::invalid_argument for an empty name, a name taken (a primitive's included), or an empty
  // factory.
  static void Register(std::string_view name, Factory factory);
  // Every kind: the primitives' names, then the registered ones in the order registered. The span lasts
  // until the next Register.
  static std::span<const std::string_view> Names();
  // -1 for a kind nobody registered.
  static int IndexOf(std::string_view name);
  // The shared mesh of Names()[index] ("None": an empty mesh). Throws std::out_of_range for an index
  // outside Names().
  static const std::shared_ptr<Mesh>& Get(int index);
};

}  // namespace engine
