/*
 * Turns declarations in a class body into attribute values kept on that class's type key. Each
 * declaration macro expands to a static bool whose initialiser calls a template in detail; the
 * bool only gives that call a place to run. For lists, the template copies the attribute already
 * on the key, adds the new items and stores the result.
 */
#pragma once
// Class-level declarations on system classes, stored on the class's type key. Each is written inside the
// class body, after ENGINE_OBJECT, and may appear several times (the lists merge in order, without
// duplicates):
//
//   class ESRadar : public corvane::OnEntitySystem {
//     ENGINE_OBJECT(ESRadar, corvane::OnEntitySystem)
//     CORVANE_SYSTEM_TAGS("gameplay", "sensors")
//     CORVANE_REQUIRE_ANOTHER_SYSTEMS(ESEnemy)
//     CORVANE_ON_ENTITIES_WITH_COMPONENTS(CEnemy, CRadar)
//     CORVANE_ON_ENTITIES_WITHOUT_COMPONENTS(CDead)
//     CORVANE_REGISTER_AUTOMATICALLY()
//   };
//
// They take effect during static initialisation, so class templates (whose static members are only made
// on use) cannot carry them.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/type_key.hpp"

namespace corvane {

struct SystemTagsAttribute {
  std::vector<std::string> tags;
};
struct RequireAnotherSystemsAttribute {
  std::vector<const engine::TypeKey*> systems;
};
struct RegisterAutomaticallyAttribute {};
struct OnEntitiesWithComponentsAttribute {
  std::vector<const engine::TypeKey*> components;
};
struct OnEntitiesWithoutComponentsAttribute {
  std::vector<const engine::TypeKey*> components;
};

namespace detail {

// The pointer to member lets one function serve both tags and type lists. A repeat keeps its first
// position: adding "sensors", "ui" to "gameplay", "sensors" gives "gameplay", "sensors", "ui".
template <class A, class V>
void AppendUnique(A& attribute, std::vector<V> A::*list, const V& value) {
  auto& items = attribute.*list;
  for (const V& v : items)
    if (v == value) return;
  items.push_back(value);
}

template <class Self>
bool DeclareSystemTags(std::initializer_list<const char*> tags) {
  const engine::TypeKey& key = engine::TypeKeyOf<Self>();
  SystemTagsAttribute value;
  if (const auto* existing = key.GetAttribute<SystemTagsAttribute>()) value = *existing;
  // The std::string conversion is needed: V is deduced from both the list and the value, so a bare
  // const char* would not compile.
  for (const char* tag : tags) AppendUnique(value, &SystemTagsAttribute::tags, std::string(tag));
  key.SetAttribute(std::move(value));
  return true;
}

template <class A, class Self, class... Types>
bool DeclareTypeList(std::vector<const engine::TypeKey*> A::*list) {
  const engine::TypeKey& key = engine::TypeKeyOf<Self>();
  A value;
  // Starting from the stored value lets a second use of the macro add to the first.
  if (const auto* existing = key.template GetAttribute<A>()) value = *existing;
  (AppendUnique(value, list, &engine::TypeKeyOf<Types>()), ...);
  key.SetAttribute(std::move(value));
  return true;
}

template <class Self>
bool DeclareRegisterAutomatically() {
  engine::TypeKeyOf<Self>().SetAttribute(RegisterAutomaticallyAttribute{});
  return true;
}

}  // namespace detail
}  // namespace corvane

// The extra step expands __LINE__ before ## pastes it; pasted directly, all declarations in a
// class would share one name and clash.
#define CORVANE_PP_CAT_(a, b) a##b
#define CORVANE_PP_CAT(a, b) CORVANE_PP_CAT_(a, b)

// As an inline member it has one definition however many sources include the class, so the
// initialiser runs once. The expansion ends in public, which then applies to the members that
// follow.
#define CORVANE_CLASS_DECLARATION_(expr)                                                  \
 private:                                                                                  \
  [[maybe_unused]] inline static const bool CORVANE_PP_CAT(corvaneDeclared_, __LINE__) = expr; \
                                                                                           \
 public:

#define CORVANE_SYSTEM_TAGS(...) CORVANE_CLASS_DECLARATION_(::corvane::detail::DeclareSystemTags<EngineSelf>({__VA_ARGS__}))

// The doubled parentheses keep the commas of the template argument list from splitting the macro
// argument; the tags macro has its commas inside the call's own parentheses.
#define CORVANE_REQUIRE_ANOTHER_SYSTEMS(...)                                                 \
  CORVANE_CLASS_DECLARATION_((::corvane::detail::DeclareTypeList<                            \
                              ::corvane::RequireAnotherSystemsAttribute, EngineSelf, __VA_ARGS__>( \
      &::corvane::RequireAnotherSystemsAttribute::systems)))

#define CORVANE_ON_ENTITIES_WITH_COMPONENTS(...)                                                 \
  CORVANE_CLASS_DECLARATION_((::corvane::detail::DeclareTypeList<                                \
                              ::corvane::OnEntitiesWithComponentsAttribute, EngineSelf, __VA_ARGS__>( \
      &::corvane::OnEntitiesWithComponentsAttribute::components)))

#define CORVANE_ON_ENTITIES_WITHOUT_COMPONENTS(...)                                                 \
  CORVANE_CLASS_DECLARATION_((::corvane::detail::DeclareTypeList<                                   \
                              ::corvane::OnEntitiesWithoutComponentsAttribute, EngineSelf, __VA_ARGS__>( \
      &::corvane::OnEntitiesWithoutComponentsAttribute::components)))

#define CORVANE_REGISTER_AUTOMATICALLY() CORVANE_CLASS_DECLARATION_(::corvane::detail::DeclareRegisterAutomatically<EngineSelf>())
