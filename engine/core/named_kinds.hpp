#pragma once
// A list of kinds by name, each with a value (its factory, say), that the layers above extend from
// static initialisers: the registries of rig kinds and mesh kinds are two. Kinds keep the order they were
// added in, which is the order content errors list them in; the views Names() hands out stay valid
// while kinds are added (the names live in a deque).

#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class NamedKinds {
 public:
  // `what` names one kind in errors ("rig kind").
  explicit NamedKinds(std::string what) : what_(std::move(what)) {}

  // Throws std::invalid_argument for an empty name or one taken.
  void Add(std::string_view name, T value) {
    if (name.empty()) throw std::invalid_argument("name: a " + what_ + "'s name is not empty");
    if (IndexOf(name) >= 0) throw std::invalid_argument("name: the " + what_ + " '" + std::string(name) + "' is taken");
    names_.emplace_back(name);
    views_.emplace_back(names_.back());
    values_.push_back(std::move(value));
  }

  std::span<const std::string_view> Names() const { return views_; }

  // -1 for a name nobody added.
  int IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < views_.size(); ++i)
      if (views_[i] == name) return static_cast<int>(i);
    return -1;
  }

  // Throws std::out_of_range for an index outside Names().
  T& At(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= values_.size())
      throw std::out_of_range("index: no " + what_ + " " + std::to_string(index));
    return values_[static_cast<std::size_t>(index)];
  }

 private:
  std::string what_;
  std::deque<std::string> names_;
  std::vector<std::string_view> views_;
  std::vector<T> values_;
};

}  // namespace engine
