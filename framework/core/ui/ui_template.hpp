#pragma once
// Which UI entity class a template carries on its root.

#include "engine/content/template.hpp"
#include "engine/core/type_key.hpp"

namespace corvane {

// The class of the first behaviour on the template's root that is a UIEntity; null when none is.
const engine::TypeKey* UIEntityClassOf(const engine::Template& tmpl);

}  // namespace corvane
