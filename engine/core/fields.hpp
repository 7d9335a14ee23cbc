#pragma once
// Serialised fields, declared once per class. A component or asset class lists its fields in
//
//   void VisitFields(engine::FieldVisitor& v) override {
//     Base::VisitFields(v);
//     v.Field("speed", speed_);          // bool, int, float, string, Vec2/3/4, Color, Quat (Euler degrees)
//     v.Field("mode", mode_);            // an ENGINE_ENUM, by name
//     v.Field("waypoints", waypoints_);  // std::vector of any field kind
//     v.Field("sounds", sounds_);        // EnumMap<E, V>: a map keyed by an enumeration
//     v.Field("floats", floats_);        // NameMap<V>: a map keyed by free-form names
//     v.Field("curve", curve_);          // AnimationCurve
//     v.Field("head", head_);            // Ref<T>: an object of the same template, by path from its root
//     v.Field("config", config_);        // AssetRef<T>: an asset, by content path
//     v.Field("limits", limits_);        // a struct with its own VisitFields(FieldVisitor&)
//   }
//
// The same declaration serves every visitor: the content loader (JSON in), a writer (JSON out) and the
// content checker. Field names are the JSON keys.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/animation_curve.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/enum_traits.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Component;
class SceneObject;

// A map keyed by an enumeration (serialised as a JSON object keyed by the value names).
template <class E, class V>
using EnumMap = std::map<E, V>;
// A map keyed by names that are not an enumeration (material properties: "_Outline", "_MainTex").
template <class V>
using NameMap = std::map<std::string, V>;

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  // True when the visitor writes into the fields (loading); false when it only reads them.
  virtual bool IsLoading() const = 0;

  // Primitive kinds.
  virtual void Visit(std::string_view name, bool& v) = 0;
  virtual void Visit(std::string_view name, int& v) = 0;
  virtual void Visit(std::string_view name, float& v) = 0;
  virtual void Visit(std::string_view name, std::string& v) = 0;
  virtual void Visit(std::string_view name, Vec2& v) = 0;
  virtual void Visit(std::string_view name, Vec3& v) = 0;
  virtual void Visit(std::string_view name, Vec4& v) = 0;
  virtual void Visit(std::string_view name, Quat& v) = 0;
  virtual void Visit(std::string_view name, AnimationCurve& v) = 0;
  // An enumeration as its value's name; `names` lists the names by value.
  virtual void VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) = 0;
  // An object of the same template by path ("Rig/Hips/Head"), or a component of `expected` type on it.
  // `expected` is SceneObject's key for object references.
  virtual void VisitObjectRef(std::string_view name, Ref<Object>& ref, const TypeKey& expected) = 0;
  // An asset by content path, of `expected` type (or derived).
  virtual void VisitAssetRef(std::string_view name, std::shared_ptr<Asset>& asset, const TypeKey& expected) = 0;

  // Composites. Begin* returns false when the field is absent (loading) and the body must be skipped.
  virtual bool BeginStruct(std::string_view name) = 0;
  virtual void EndStruct() = 0;
  // Loading sets `size` to the element count; elements are then visited with their index as name.
  virtual bool BeginList(std::string_view name, std::size_t& size) = 0;
  virtual void EndList() = 0;
  // Loading fills `keys` (values of the key enumeration, as ints) from the names present.
  virtual bool BeginEnumMap(std::string_view name, std::span<const std::string_view> keyNames,
                            std::vector<int>& keys) = 0;
  virtual void EndEnumMap() = 0;
  // Loading fills `keys` with the names present; entries are then visited with their key as name.
  virtual bool BeginNameMap(std::string_view name, std::vector<std::string>& keys) = 0;
  virtual void EndNameMap() = 0;

  // Typed front end over the kinds above.
  template <class T>
  void Field(std::string_view name, T& value);
};

namespace detail {
inline std::string IndexName(std::size_t i) { return std::to_string(i); }

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsEnumMap : std::false_type {};
template <class E, class V>
struct IsEnumMap<std::map<E, V>> : std::bool_constant<NamedEnum<E>> {};
template <class T>
struct IsNameMap : std::false_type {};
template <class V>
struct IsNameMap<std::map<std::string, V>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<Asset, T>> {};
}  // namespace detail

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                std::is_same_v<T, Vec4> || std::is_same_v<T, Quat> || std::is_same_v<T, AnimationCurve>) {
    Visit(name, value);
  } else if constexpr (NamedEnum<T>) {
    int v = static_cast<int>(value);
    VisitEnum(name, v, EnumNames<T>());
    value = static_cast<T>(v);
  } else if constexpr (detail::IsVector<T>::value) {
    std::size_t size = value.size();
    if (!BeginList(name, size)) return;
    if (IsLoading()) value.resize(size);
    for (std::size_t i = 0; i < value.size(); ++i) {
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        bool b = value[i];
        Field(detail::IndexName(i), b);
        value[i] = b;
      } else {
        Field(detail::IndexName(i), value[i]);
      }
    }
    EndList();
  } else if constexpr (detail::IsEnumMap<T>::value) {
    using E = typename T::key_type;
    std::vector<int> keys;
    for (const auto& [k, _] : value) keys.push_back(static_cast<int>(k));
    if (!BeginEnumMap(name, EnumNames<E>(), keys)) return;
    for (int k : keys) {
      auto key = static_cast<E>(k);
      Field(EnumName(key), value[key]);
    }
    EndEnumMap();
  } else if constexpr (detail::IsNameMap<T>::value) {
    std::vector<std::string> keys;
    for (const auto& [k, _] : value) keys.push_back(k);
    if (!BeginNameMap(name, keys)) return;
    for (const std::string& k : keys) Field(k, value[k]);
    EndNameMap();
  } else if constexpr (detail::IsRef<T>::value) {
    using Target = std::remove_cv_t<std::remove_pointer_t<decltype(value.Get())>>;
    Ref<Object> ref(value.Get());
    VisitObjectRef(name, ref, TypeKeyOf<Target>());
    if (IsLoading()) value = Ref<Target>(dynamic_cast<Target*>(ref.Get()));
  } else if constexpr (detail::IsAssetRef<T>::value) {
    using Target = typename T::element_type;
    std::shared_ptr<Asset> asset = value;
    VisitAssetRef(name, asset, TypeKeyOf<Target>());
    if (IsLoading()) value = std::dynamic_pointer_cast<Target>(asset);
  } else if constexpr (requires { value.VisitFields(*this); }) {
    if (!BeginStruct(name)) return;
    value.VisitFields(*this);
    EndStruct();
  } else {
    static_assert(sizeof(T) == 0, "unsupported field type: add a kind to FieldVisitor");
  }
}

}  // namespace engine
