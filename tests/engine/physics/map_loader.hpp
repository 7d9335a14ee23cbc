#pragma once
// A field loader for tests: fields from a flat map, as the content loader hands JSON to components.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/fields.hpp"

namespace engine::testing {

// Loads fields from a flat map ("name" -> value; lists as "name/0", "name/1", ...), the way the content
// loader hands JSON to components; names it does not know stay untouched, and every name it is asked for
// is recorded.
class MapLoader final : public FieldVisitor {
 public:
  using Value = std::variant<bool, int, float, std::string, Vec3, Object*>;
  std::map<std::string, Value> values;
  std::vector<std::string> asked;

  bool IsLoading() const override { return true; }
  void Visit(std::string_view n, bool& v) override { Take(n, v); }
  void Visit(std::string_view n, int& v) override { Take(n, v); }
  void Visit(std::string_view n, float& v) override { Take(n, v); }
  void Visit(std::string_view n, std::string& v) override { Take(n, v); }
  void Visit(std::string_view n, Vec2&) override { asked.push_back(Path(n)); }
  void Visit(std::string_view n, Vec3& v) override { Take(n, v); }
  void Visit(std::string_view n, Vec4&) override { asked.push_back(Path(n)); }
  void Visit(std::string_view n, Quat&) override { asked.push_back(Path(n)); }
  void Visit(std::string_view n, AnimationCurve&) override { asked.push_back(Path(n)); }
  void VisitEnum(std::string_view n, int& value, std::span<const std::string_view> names) override {
    std::string name;
    if (!Take(n, name)) return;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) value = static_cast<int>(i);
  }
  void VisitObjectRef(std::string_view n, Ref<Object>& ref, const TypeKey&) override {
    Object* o = nullptr;
    if (Take(n, o)) ref = Ref<Object>(o);
  }
  void VisitAssetRef(std::string_view n, std::shared_ptr<Asset>&, const TypeKey&) override { asked.push_back(Path(n)); }
  bool BeginStruct(std::string_view n) override {
    prefix_.push_back(std::string(n));
    return true;
  }
  void EndStruct() override { prefix_.pop_back(); }
  bool BeginList(std::string_view n, std::size_t& size) override {
    std::string base = Path(n) + "/";
    size = 0;
    while (values.count(base + std::to_string(size))) ++size;
    if (size == 0) return false;
    prefix_.push_back(std::string(n));
    return true;
  }
  void EndList() override { prefix_.pop_back(); }
  bool BeginEnumMap(std::string_view, std::span<const std::string_view>, std::vector<int>&) override { return false; }
  void EndEnumMap() override {}
  bool BeginNameMap(std::string_view, std::vector<std::string>&) override { return false; }
  void EndNameMap() override {}

 private:
  std::string Path(std::string_view n) const {
    std::string p;
    for (const auto& s : prefix_) p += s + "/";
    return p + std::string(n);
  }
  template <class T>
  bool Take(std::string_view n, T& out) {
    std::string p = Path(n);
    asked.push_back(p);
    auto it = values.find(p);
    if (it == values.end()) return false;
    out = std::get<T>(it->second);
    return true;
  }
  std::vector<std::string> prefix_;
};

}  // namespace engine::testing
