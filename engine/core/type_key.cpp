/*
 * Keeps one process-wide list of type keys and answers lookups by name and by ancestry.
 * ENGINE_OBJECT adds keys during static initialization, in an order that is unspecified across
 * source files. The list holds plain pointers, so a registered key must stay alive at the same
 * address.
 */
#include "engine/core/type_key.hpp"

#include <array>

#include "engine/core/object.hpp"

namespace engine {
namespace {
// Built on the first call, so a registration from another source file's static initializer finds a
// constructed vector.
std::vector<const TypeKey*>& Registry() {
  static std::vector<const TypeKey*> keys;
  return keys;
}
constexpr std::array<Handler, 10> kHandlers = {
    Handler::OnCreate,  Handler::OnEnable,       Handler::OnStart,   Handler::OnUpdate,
    Handler::OnFixedUpdate, Handler::OnLateUpdate, Handler::OnDisable, Handler::OnDestroy,
    Handler::OnTriggerEnter, Handler::OnAnimatorIK};
}  // namespace

std::string_view HandlerName(Handler h) {
  switch (h) {
    case Handler::OnCreate: return "OnCreate";
    case Handler::OnEnable: return "OnEnable";
    case Handler::OnStart: return "OnStart";
    case Handler::OnUpdate: return "OnUpdate";
    case Handler::OnFixedUpdate: return "OnFixedUpdate";
    case Handler::OnLateUpdate: return "OnLateUpdate";
    case Handler::OnDisable: return "OnDisable";
    case Handler::OnDestroy: return "OnDestroy";
    case Handler::OnTriggerEnter: return "OnTriggerEnter";
    case Handler::OnAnimatorIK: return "OnAnimatorIK";
  }
  return "?";
}

std::span<const Handler> AllHandlers() { return kHandlers; }

std::string_view TypeKey::ShortName() const {
  std::string_view n = name_;
  auto pos = n.rfind("::");
  // Template arguments may contain "::" too: cut only outside angle brackets.
  auto angle = n.find('<');
  // For "game::Box<a::B>" the search covers only "game::Box", and the result is "Box<a::B>".
  if (angle != std::string_view::npos) {
    auto outer = n.substr(0, angle).rfind("::");
    return outer == std::string_view::npos ? n : n.substr(outer + 2);
  }
  return pos == std::string_view::npos ? n : n.substr(pos + 2);
}

bool TypeKey::IsA(const TypeKey& other) const {
  for (const TypeKey* k = this; k; k = k->base_)
    if (k == &other) return true;
  return false;
}

std::unique_ptr<Object> TypeKey::Create() const { return factory_ ? factory_() : nullptr; }

// The span views the vector directly: a later Register may reallocate it and invalidate the span.
std::span<const TypeKey* const> TypeKey::All() { return Registry(); }

const TypeKey* TypeKey::Find(std::string_view name) {
  for (const TypeKey* k : Registry())
    if (k->Name() == name) return k;
  // Reached only when no qualified name matched; among equal short names the key registered first
  // wins.
  for (const TypeKey* k : Registry())
    if (k->ShortName() == name) return k;
  return nullptr;
}

void TypeKey::Register(const TypeKey& key) {
  auto& keys = Registry();
  for (const TypeKey* k : keys)
    if (k == &key) return;
  keys.push_back(&key);
}

}  // namespace engine
