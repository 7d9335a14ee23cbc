#pragma once
// Run-time type information for components and assets: a key per class with its qualified name, its
// base chain, a factory, the lifecycle handlers it declares, and class-level static declarations
// ("attributes") that the framework reads through the key.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Object;
class Behaviour;
class Collider;
class TypeKey;

// Lifecycle handlers as the engine knows them (see Behaviour).
enum class Handler : std::uint32_t {
  OnCreate = 1u << 0,
  OnEnable = 1u << 1,
  OnStart = 1u << 2,
  OnUpdate = 1u << 3,
  OnFixedUpdate = 1u << 4,
  OnLateUpdate = 1u << 5,
  OnDisable = 1u << 6,
  OnDestroy = 1u << 7,
  OnTriggerEnter = 1u << 8,
  OnAnimatorIK = 1u << 9,
};
inline constexpr std::uint32_t operator|(Handler a, Handler b) {
  return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b);
}
inline constexpr bool HasHandler(std::uint32_t mask, Handler h) { return (mask & static_cast<std::uint32_t>(h)) != 0; }
std::string_view HandlerName(Handler h);
std::span<const Handler> AllHandlers();

namespace detail {
template <class T>
constexpr std::string_view PrettyName() {
  return __PRETTY_FUNCTION__;
}
// Cuts the qualified type name out of the compiler's function signature (g++ and clang agree on
// "[T = name]" / "[with T = name]"; both end with ']' or ';').
template <class T>
std::string_view QualifiedName() {
  std::string_view p = PrettyName<T>();
  auto start = p.find("T = ");
  if (start == std::string_view::npos) return p;
  start += 4;
  auto end = p.find_first_of(";]", start);
  return p.substr(start, end - start);
}

template <class C, class R, class... A>
C* MemberClass(R (C::*)(A...));

template <class T, class M>
constexpr bool DeclaredIn(M member) {
  return std::is_same_v<decltype(MemberClass(member)), T*>;
}
template <class M>
constexpr bool FromBehaviour(M member) {
  return std::is_same_v<decltype(MemberClass(member)), Behaviour*>;
}

// Reads a class's handler overrides whatever their access (ENGINE_OBJECT befriends it): a protected
// or private override counts like a public one.
template <class T>
struct HandlerProbe {
  static constexpr std::uint32_t Mask(bool declaredOnly);
};

template <class T>
constexpr std::uint32_t HandlerMask(bool declaredOnly) {
  return HandlerProbe<T>::Mask(declaredOnly);
}

template <class T>
constexpr std::uint32_t HandlerProbe<T>::Mask(bool declaredOnly) {
  std::uint32_t mask = 0;
  auto probe = [&](auto member, Handler h) {
    bool hit = declaredOnly ? DeclaredIn<T>(member) : !FromBehaviour(member);
    if (hit) mask |= static_cast<std::uint32_t>(h);
  };
  if constexpr (requires { &T::OnCreate; }) probe(&T::OnCreate, Handler::OnCreate);
  if constexpr (requires { &T::OnEnable; }) probe(&T::OnEnable, Handler::OnEnable);
  if constexpr (requires { &T::OnStart; }) probe(&T::OnStart, Handler::OnStart);
  if constexpr (requires { &T::OnUpdate; }) probe(&T::OnUpdate, Handler::OnUpdate);
  if constexpr (requires { &T::OnFixedUpdate; }) probe(&T::OnFixedUpdate, Handler::OnFixedUpdate);
  if constexpr (requires { &T::OnLateUpdate; }) probe(&T::OnLateUpdate, Handler::OnLateUpdate);
  if constexpr (requires { &T::OnDisable; }) probe(&T::OnDisable, Handler::OnDisable);
  if constexpr (requires { &T::OnDestroy; }) probe(&T::OnDestroy, Handler::OnDestroy);
  if constexpr (requires { &T::OnTriggerEnter; }) probe(&T::OnTriggerEnter, Handler::OnTriggerEnter);
  if constexpr (requires { &T::OnAnimatorIK; }) probe(&T::OnAnimatorIK, Handler::OnAnimatorIK);
  return mask;
}

template <class T>
const TypeKey* BaseKey();
}  // namespace detail

class TypeKey {
 public:
  using Factory = std::function<std::unique_ptr<Object>()>;

  // "game::MGame"
  std::string_view Name() const { return name_; }
  // After the last "::": "MGame".
  std::string_view ShortName() const;
  const TypeKey* Base() const { return base_; }
  // This key or one in its base chain.
  bool IsA(const TypeKey& other) const;
  template <class T>
  bool IsA() const;

  bool CanCreate() const { return static_cast<bool>(factory_); }
  std::unique_ptr<Object> Create() const;

  // Handlers this class declares itself, and handlers implemented anywhere below Behaviour.
  std::uint32_t DeclaredHandlers() const { return declared_; }
  std::uint32_t ImplementedHandlers() const { return implemented_; }

  // Class-level static declarations: one value per attribute type.
  template <class A>
  void SetAttribute(A value) const {
    attributes_[std::type_index(typeid(A))] = std::move(value);
  }
  template <class A>
  const A* GetAttribute() const {
    auto it = attributes_.find(std::type_index(typeid(A)));
    return it == attributes_.end() ? nullptr : std::any_cast<A>(&it->second);
  }

  // Every registered key (see ENGINE_OBJECT), and lookup by qualified or short name.
  static std::span<const TypeKey* const> All();
  static const TypeKey* Find(std::string_view name);

  template <class T>
  static TypeKey Make();
  static void Register(const TypeKey& key);

  TypeKey(const TypeKey&) = delete;
  TypeKey& operator=(const TypeKey&) = delete;
  TypeKey(TypeKey&&) = default;

 private:
  TypeKey() = default;
  std::string name_;
  const TypeKey* base_ = nullptr;
  Factory factory_;
  std::uint32_t declared_ = 0;
  std::uint32_t implemented_ = 0;
  mutable std::unordered_map<std::type_index, std::any> attributes_;
};

// The key of T, made on first use. T is complete wherever this is instantiated.
template <class T>
const TypeKey& TypeKeyOf() {
  static const TypeKey key = TypeKey::Make<T>();
  return key;
}

template <class T>
bool TypeKey::IsA() const {
  return IsA(TypeKeyOf<T>());
}

template <class T>
TypeKey TypeKey::Make() {
  TypeKey key;
  key.name_ = std::string(detail::QualifiedName<T>());
  key.base_ = detail::BaseKey<T>();
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    key.factory_ = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
  }
  key.declared_ = detail::HandlerMask<T>(true);
  key.implemented_ = detail::HandlerMask<T>(false);
  return key;
}

template <class T>
const TypeKey* detail::BaseKey() {
  if constexpr (requires { typename T::EngineSuper; }) {
    if constexpr (std::is_same_v<typename T::EngineSelf, T>) {
      using S = typename T::EngineSuper;
      if constexpr (std::is_same_v<S, void>) {
        return nullptr;
      } else {
        return &TypeKeyOf<S>();
      }
    } else {
      // T has no declaration of its own: its base is the nearest declared ancestor.
      return &TypeKeyOf<typename T::EngineSelf>();
    }
  } else {
    return nullptr;
  }
}

template <class T>
bool RegisterType() {
  TypeKey::Register(TypeKeyOf<T>());
  return true;
}

}  // namespace engine

// Declares a component or asset class to the engine: inside the class body, naming the class and its
// direct base. Gives the class its type key, and registers it for lookup by name.
#define ENGINE_OBJECT(Type, BaseType)                                             \
 public:                                                                          \
  using EngineSelf = Type;                                                        \
  using EngineSuper = BaseType;                                                   \
  static const ::engine::TypeKey& StaticType() { return ::engine::TypeKeyOf<Type>(); } \
  const ::engine::TypeKey& GetType() const override { return StaticType(); }      \
  template <class>                                                                \
  friend struct ::engine::detail::HandlerProbe;                                  \
                                                                                  \
 private:                                                                         \
  inline static const bool engineRegistered_ = ::engine::RegisterType<Type>();    \
                                                                                  \
 public:
