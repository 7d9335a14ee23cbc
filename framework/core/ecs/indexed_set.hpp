#pragma once
// A sparse set: values stored densely, found by a small integer key through a position table. Membership,
// insertion and removal are an array access each, with no hashing and no allocation once the arrays have
// grown. Enumeration is in dense order: insertion order, except that a removal moves the last member into
// the hole.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

template <class P>
class IndexedSet {
 public:
  using const_iterator = typename std::vector<P>::const_iterator;
  static constexpr std::uint32_t kAbsent = 0xffffffffu;

  bool Contains(std::uint32_t key) const { return key < position_.size() && position_[key] != kAbsent; }
  // False when the key was there already (or is kAbsent).
  bool Insert(std::uint32_t key, P value) {
    if (key == kAbsent) return false;
    if (key >= position_.size()) position_.resize(static_cast<std::size_t>(key) + 1, kAbsent);
    if (position_[key] != kAbsent) return false;
    position_[key] = static_cast<std::uint32_t>(values_.size());
    values_.push_back(value);
    keys_.push_back(key);
    return true;
  }
  // False when the key was not there.
  bool Erase(std::uint32_t key) {
    if (!Contains(key)) return false;
    const std::uint32_t at = position_[key];
    values_[at] = values_.back();
    keys_[at] = keys_.back();
    position_[keys_[at]] = at;
    values_.pop_back();
    keys_.pop_back();
    position_[key] = kAbsent;
    return true;
  }
  void Clear() {
    for (std::uint32_t key : keys_) position_[key] = kAbsent;
    values_.clear();
    keys_.clear();
  }

  std::size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  const_iterator begin() const { return values_.begin(); }
  const_iterator end() const { return values_.end(); }
  const std::vector<P>& values() const { return values_; }

 private:
  std::vector<P> values_;
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint32_t> position_;
};

}  // namespace corvane
