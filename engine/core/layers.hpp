#pragma once
// The 32 layers by number and name. The engine reserves the built-in ones ("Default", "TransparentFX",
// "Ignore Raycast", "Water", "UI"); layers 8..31 are the user's, named by the layer above with
// SetLayerName before any content that names them loads. Tags are no list: each object carries its own
// (SceneObject::tag, "Untagged" by default).

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kTransparentFX = 1;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
// The first layer SetLayerName may name.
inline constexpr int kFirstUser = 8;
inline constexpr int kCount = 32;
}  // namespace layers

class LayerMask {
 public:
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed layer. The view lasts until the layer is named anew.
  static std::string_view LayerToName(int layer);
  // Mask of the named layers; unknown names are ignored.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  // Names a user layer (kFirstUser..31). Naming a layer again with its own name does nothing. Throws
  // std::invalid_argument for a layer outside the user range, an empty name, or a name another layer has.
  static void SetLayerName(int layer, std::string_view name);
  static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;
  static constexpr std::uint32_t Bit(int layer) { return 1u << layer; }
};

}  // namespace engine
