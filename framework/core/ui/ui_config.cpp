/*
 * Logs and empties entries whose template carries no UI entity; entries already empty pass
 * silently.
 */
#include "framework/core/ui/ui_config.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "framework/core/ui/ui_template.hpp"

namespace corvane {

void UIConfig::Validate() {
  for (UIEntityData& entry : UIEntities) {
    if (!entry.Prefab || UIEntityClassOf(*entry.Prefab)) continue;
    engine::Log::Error("[UIConfig]: " + entry.Prefab->root().name + " should contain attached UIWindow script.");
    // The entry itself stays, so later positions don't shift.
    entry.Prefab.reset();
  }
}

}  // namespace corvane
