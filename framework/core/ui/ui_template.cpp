/*
 * Reads the class from the template's data without instantiating it, which lets UIWindow turn its
 * template list into panel classes.
 */
#include "framework/core/ui/ui_template.hpp"

#include "framework/core/ui/ui_entity.hpp"

namespace corvane {

const engine::TypeKey* UIEntityClassOf(const engine::Template& tmpl) {
  if (tmpl.prototype().objects().empty()) return nullptr;
  for (const engine::PrototypeComponent& c : tmpl.root().components)
    if (c.type && c.type->IsA(engine::TypeKeyOf<UIEntity>())) return c.type;
  return nullptr;
}

}  // namespace corvane
