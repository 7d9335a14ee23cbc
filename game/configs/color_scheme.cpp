/*
 * Brings a scheme's material list and colour list into agreement, logging a warning for each entry
 * it drops. The materials are cleaned first, because the colours are then checked against the
 * cleaned list. Afterwards each listed material has exactly one colour.
 */
#include "game/configs/color_scheme.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"

namespace game {

namespace {
template <class T, class Pred>
bool Contains(const std::vector<T>& items, Pred pred) {
  return std::any_of(items.begin(), items.end(), pred);
}
}  // namespace

void ColorScheme::Tidy() {
  const std::string where = "[ColorScheme]: " + (contentPath().empty() ? GetName() : contentPath()) + ": ";

  // The first occurrence stays, in order: A, empty, A, B becomes A, B with two warnings.
  std::vector<engine::AssetRef<engine::Material>> materials;
  for (auto& material : ColoredMaterialsList) {
    if (!material) {
      engine::Log::Warning(where + "an empty entry of ColoredMaterialsList was removed");
      continue;
    }
    if (std::find(materials.begin(), materials.end(), material) != materials.end()) {
      engine::Log::Warning(where + "material " + material->GetName() + " was listed twice; the repeat was removed");
      continue;
    }
    materials.push_back(material);
  }
  ColoredMaterialsList = std::move(materials);

  std::vector<MaterialColor> colors;
  for (MaterialColor& entry : SchemeColors) {
    // The null test comes first, so a colour without a material counts as unlisted.
    const bool listed = entry.TargetMaterial && std::find(ColoredMaterialsList.begin(), ColoredMaterialsList.end(),
                                                          entry.TargetMaterial) != ColoredMaterialsList.end();
    if (!listed) {
      engine::Log::Warning(where + "the colour of " + (entry.MaterialName.empty() ? "a material" : entry.MaterialName) +
                           " was removed: its material is not in ColoredMaterialsList");
      continue;
    }
    // The first colour of a material wins.
    if (Contains(colors, [&](const MaterialColor& c) { return c.TargetMaterial == entry.TargetMaterial; })) {
      engine::Log::Warning(where + "a second colour of " + entry.TargetMaterial->GetName() + " was removed");
      continue;
    }
    colors.push_back(std::move(entry));
  }
  // Materials still without a colour get their current one, appended at the end. With materials A,
  // B and colours B, C, B the result is B, A, so the two lists need not share an order and must
  // not be matched by index.
  for (const auto& material : ColoredMaterialsList) {
    if (Contains(colors, [&](const MaterialColor& c) { return c.TargetMaterial == material; })) continue;
    colors.push_back(MaterialColor{material->GetName(), material, material->color()});
  }
  SchemeColors = std::move(colors);
}

}  // namespace game
