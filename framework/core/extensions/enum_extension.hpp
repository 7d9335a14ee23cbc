#pragma once
// Enumeration helpers over enumerations declared with ENGINE_ENUM / ENGINE_NESTED_ENUM, which list
// their named values in declaration order.

#include <vector>

#include "engine/core/enum_traits.hpp"
#include "framework/core/extensions/ienumerable_extension.hpp"

namespace corvane {

struct EnumExtension {
  // A uniformly chosen value of E.
  template <engine::NamedEnum E>
  static E RandomFrom() {
    return IEnumerableExtension::GetRandomElement(engine::EnumValues<E>());
  }

  // A uniformly chosen value of E other than `excludeValue`; an enumeration with no other value throws
  // as an empty sequence (std::out_of_range, after the error line).
  template <engine::NamedEnum E>
  static E RandomFromWithExclude(E excludeValue) {
    std::vector<E> values;
    for (E value : engine::EnumValues<E>())
      if (value != excludeValue) values.push_back(value);
    return IEnumerableExtension::GetRandomElement(values);
  }

  template <engine::NamedEnum E>
  static int EntriesCount() {
    return static_cast<int>(engine::EnumNames<E>().size());
  }
};

}  // namespace corvane
