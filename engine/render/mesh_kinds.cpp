#include "engine/render/mesh_kinds.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/enum_traits.hpp"
#include "engine/core/named_kinds.hpp"

namespace engine {
namespace {

// A registered kind's factory and its mesh once built; the primitives have neither (Mesh::Primitive
// builds and keeps theirs).
struct Entry {
  MeshKinds::Factory factory;
  std::shared_ptr<Mesh> built;
};

// Built on first use: registrations come from static initialisers of other files, in any order.
NamedKinds<Entry>& TheKinds() {
  static NamedKinds<Entry> kinds = [] {
    NamedKinds<Entry> k("mesh kind");
    for (std::string_view n : EnumNames<PrimitiveMesh>()) k.Add(n, {});
    return k;
  }();
  return kinds;
}

}  // namespace

void MeshKinds::Register(std::string_view name, Factory factory) {
  if (!factory) throw std::invalid_argument("factory: the mesh kind '" + std::string(name) + "' needs one");
  TheKinds().Add(name, {std::move(factory), nullptr});
}

std::span<const std::string_view> MeshKinds::Names() { return TheKinds().Names(); }

int MeshKinds::IndexOf(std::string_view name) { return TheKinds().IndexOf(name); }

const std::shared_ptr<Mesh>& MeshKinds::Get(int index) {
  Entry& entry = TheKinds().At(index);
  if (!entry.factory) return Mesh::Primitive(static_cast<PrimitiveMesh>(index));
  if (!entry.built) entry.built = entry.factory();
  return entry.built;
}

}  // namespace engine
