#pragma once
// A set of component types as a bit mask over their ComponentBit numbers: the first 64 types inline,
// more in an overflow buffer. Entity-filtered systems test every announcement against their required and
// excluded sets, so the test is a few word operations on memory the entity already holds. Enumeration is
// in bit order (the order in which the process first met the types).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/type_key.hpp"
#include "framework/core/ecs/component_bit.hpp"

namespace corvane {

class TypeSet {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = const engine::TypeKey*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = const engine::TypeKey*;

    const_iterator() = default;
    const engine::TypeKey* operator*() const { return ComponentOfBit(bit_); }
    const_iterator& operator++() {
      bit_ = set_->NextBit(bit_ + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.bit_ == b.bit_; }

   private:
    friend class TypeSet;
    const_iterator(const TypeSet* set, std::uint32_t bit) : set_(set), bit_(bit) {}
    const TypeSet* set_ = nullptr;
    std::uint32_t bit_ = kEnd;
  };

  bool Contains(const engine::TypeKey& type) const { return ContainsBit(ComponentBit(type)); }
  bool Contains(const engine::TypeKey* type) const { return type && Contains(*type); }
  template <class T>
  bool Contains() const {
    return Contains(engine::TypeKeyOf<T>());
  }
  bool ContainsBit(std::uint32_t bit) const { return (Word(bit / 64) >> (bit % 64) & 1u) != 0; }

  // ContainsAll(required) && !ContainsAny(excluded), without data-dependent branches on the common
  // path (the answer is random from one announcement to the next, so a branch would mispredict).
  bool Suits(const TypeSet& required, const TypeSet& excluded) const {
    bool ok = ((required.first_ & ~first_) | (excluded.first_ & first_)) == 0;
    if (!required.more_.empty() || !excluded.more_.empty()) ok = ok && ContainsAll(required) && !ContainsAny(excluded);
    return ok;
  }

  // Every type of `other` is here (true for an empty `other`).
  bool ContainsAll(const TypeSet& other) const {
    if ((other.first_ & ~first_) != 0) return false;
    for (std::size_t w = 0; w < other.more_.size(); ++w)
      if ((other.more_[w] & ~Word(w + 1)) != 0) return false;
    return true;
  }
  // At least one type of `other` is here (false for an empty `other`).
  bool ContainsAny(const TypeSet& other) const {
    if ((other.first_ & first_) != 0) return true;
    for (std::size_t w = 0; w < other.more_.size(); ++w)
      if ((other.more_[w] & Word(w + 1)) != 0) return true;
    return false;
  }

  // The first 64 types' bits, and whether any type beyond them is here: what a watcher of
  // announcements needs to skip, in two words.
  std::uint64_t FirstWord() const { return first_; }
  bool AnyBeyondFirstWord() const {
    for (auto w : more_)
      if (w) return true;
    return false;
  }
  // The types beyond the first 64 are the same in both sets.
  bool SameBeyondFirstWord(const TypeSet& other) const {
    const std::size_t n = more_.size() > other.more_.size() ? more_.size() : other.more_.size();
    for (std::size_t w = 1; w <= n; ++w)
      if (Word(w) != other.Word(w)) return false;
    return true;
  }
  // False when the type was there already.
  bool Insert(const engine::TypeKey& type) { return InsertBit(ComponentBit(type)); }
  bool Insert(const engine::TypeKey* type) { return type && Insert(*type); }
  bool InsertBit(std::uint32_t bit) {
    std::uint64_t& word = WordRef(bit / 64);
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    if (word & mask) return false;
    word |= mask;
    return true;
  }
  bool EraseBit(std::uint32_t bit) {
    if (!ContainsBit(bit)) return false;
    WordRef(bit / 64) &= ~(std::uint64_t{1} << (bit % 64));
    return true;
  }
  void Clear() {
    first_ = 0;
    for (auto& w : more_) w = 0;
  }
  // Copies without giving up this set's overflow buffer.
  void Assign(const TypeSet& other) {
    first_ = other.first_;
    if (more_.size() < other.more_.size()) more_.resize(other.more_.size(), 0);
    for (std::size_t w = 0; w < more_.size(); ++w) more_[w] = w < other.more_.size() ? other.more_[w] : 0;
  }

  std::size_t size() const {
    std::size_t n = static_cast<std::size_t>(std::popcount(first_));
    for (auto w : more_) n += static_cast<std::size_t>(std::popcount(w));
    return n;
  }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return const_iterator(this, NextBit(0)); }
  const_iterator end() const { return const_iterator(this, kEnd); }

 private:
  static constexpr std::uint32_t kEnd = 0xffffffffu;

  std::uint64_t Word(std::size_t w) const { return w == 0 ? first_ : (w - 1 < more_.size() ? more_[w - 1] : 0); }
  std::uint64_t& WordRef(std::size_t w) {
    if (w == 0) return first_;
    if (w - 1 >= more_.size()) more_.resize(w, 0);
    return more_[w - 1];
  }
  std::uint32_t NextBit(std::uint32_t from) const {
    for (std::size_t w = from / 64; w <= more_.size(); ++w) {
      std::uint64_t word = Word(w);
      if (w == from / 64) word &= ~std::uint64_t{0} << (from % 64);
      if (word) return static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
    }
    return kEnd;
  }

  // The words past the first, behind one pointer: most sets never need them, and a set stays two
  // words wide, so an entity's sets share a cache line with the rest of what a switch reads.
  class Overflow {
   public:
    Overflow() = default;
    Overflow(const Overflow& other)
        : words_(other.words_ ? std::make_unique<std::vector<std::uint64_t>>(*other.words_) : nullptr) {}
    Overflow& operator=(const Overflow& other) {
      if (this != &other) words_ = other.words_ ? std::make_unique<std::vector<std::uint64_t>>(*other.words_) : nullptr;
      return *this;
    }
    Overflow(Overflow&&) noexcept = default;
    Overflow& operator=(Overflow&&) noexcept = default;
    std::size_t size() const { return words_ ? words_->size() : 0; }
    bool empty() const { return size() == 0; }
    std::uint64_t operator[](std::size_t i) const { return (*words_)[i]; }
    std::uint64_t& operator[](std::size_t i) { return (*words_)[i]; }
    void resize(std::size_t n, std::uint64_t value) {
      if (!words_) words_ = std::make_unique<std::vector<std::uint64_t>>();
      words_->resize(n, value);
    }
    const std::uint64_t* begin() const { return words_ ? words_->data() : nullptr; }
    const std::uint64_t* end() const { return words_ ? words_->data() + words_->size() : nullptr; }
    std::uint64_t* begin() { return words_ ? words_->data() : nullptr; }
    std::uint64_t* end() { return words_ ? words_->data() + words_->size() : nullptr; }

   private:
    std::unique_ptr<std::vector<std::uint64_t>> words_;
  };

  std::uint64_t first_ = 0;
  Overflow more_;
};

}  // namespace corvane
