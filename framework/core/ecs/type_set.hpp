#pragma once
// A small set of component types, kept as a flat list: an entity enables a handful of component types and
// a filter names one to three, so a linear scan beats hashing and a recomputation allocates nothing once
// the list has grown to its size.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/type_key.hpp"

namespace corvane {

class TypeSet {
 public:
  using const_iterator = std::vector<const engine::TypeKey*>::const_iterator;

  bool Contains(const engine::TypeKey* type) const { return std::find(items_.begin(), items_.end(), type) != items_.end(); }
  bool Contains(const engine::TypeKey& type) const { return Contains(&type); }
  template <class T>
  bool Contains() const {
    return Contains(&engine::TypeKeyOf<T>());
  }
  // False when the type was there already.
  bool Insert(const engine::TypeKey* type) {
    if (Contains(type)) return false;
    items_.push_back(type);
    return true;
  }
  bool Insert(const engine::TypeKey& type) { return Insert(&type); }
  bool Erase(const engine::TypeKey* type) {
    auto it = std::find(items_.begin(), items_.end(), type);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
  }
  void Clear() { items_.clear(); }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  std::vector<const engine::TypeKey*> items_;
};

}  // namespace corvane
