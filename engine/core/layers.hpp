#pragma once
// The 32 layers by number and name: the engine's reserved ones ("Default", "TransparentFX",
// "Ignore Raycast", "Water", "UI") and the three the game's content names ("Player", "Enemy",
// "Placement"). Tags are no list: each object carries its own (SceneObject::tag, "Untagged" by default).

#include <cstdint>
#include <string_view>

namespace engine {

namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kTransparentFX = 1;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
inline constexpr int kPlayer = 8;
inline constexpr int kEnemy = 9;
inline constexpr int kPlacement = 10;
}  // namespace layers

class LayerMask {
 public:
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed layer.
  static std::string_view LayerToName(int layer);
  // Mask of the named layers; unknown names are ignored.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;
  static constexpr std::uint32_t Bit(int layer) { return 1u << layer; }
};

}  // namespace engine
