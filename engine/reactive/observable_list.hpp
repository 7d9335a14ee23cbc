#pragma once
// ObservableList<T>: a list that tells its subscribers about additions and removals.
//
// Each change is made first, then announced with the element and the index it had (an addition: where
// it now is; a removal: where it was). Clear() empties the list, then announces each removed element in
// order, with its old index. Indexing outside the list is a std::out_of_range. Streams follow
// command_stream.hpp; a subscriber may change the list while it is told about a change.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/reactive/command_stream.hpp"

namespace engine {

template <class T>
struct ListChange {
  std::size_t index;
  T value;
};

template <class T>
class ObservableList {
 public:
  ObservableList() = default;
  ObservableList(const ObservableList&) = delete;
  ObservableList& operator=(const ObservableList&) = delete;

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const T& operator[](std::size_t index) const { return items_.at(Checked(index, items_.size())); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<T>& Items() const { return items_; }

  bool Contains(const T& value) const { return std::find(items_.begin(), items_.end(), value) != items_.end(); }
  // Index of the first equal element, or -1.
  std::ptrdiff_t IndexOf(const T& value) const {
    auto it = std::find(items_.begin(), items_.end(), value);
    return it == items_.end() ? -1 : it - items_.begin();
  }

  void Add(T value) {
    items_.push_back(value);
    added_.Execute(ListChange<T>{items_.size() - 1, std::move(value)});
  }
  void Insert(std::size_t index, T value) {
    if (index > items_.size()) Checked(index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), value);
    added_.Execute(ListChange<T>{index, std::move(value)});
  }
  // Removes the first equal element; false when there is none.
  bool Remove(const T& value) {
    std::ptrdiff_t i = IndexOf(value);
    if (i < 0) return false;
    RemoveAt(static_cast<std::size_t>(i));
    return true;
  }
  void RemoveAt(std::size_t index) {
    Checked(index, items_.size());
    T value = std::move(items_[index]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    removed_.Execute(ListChange<T>{index, std::move(value)});
  }
  void Clear() {
    std::vector<T> old = std::move(items_);
    items_.clear();
    for (std::size_t i = 0; i < old.size(); ++i) removed_.Execute(ListChange<T>{i, std::move(old[i])});
  }

  Observable<ListChange<T>> ObserveAdd() { return added_.AsObservable(); }
  Observable<ListChange<T>> ObserveRemove() { return removed_.AsObservable(); }

 private:
  static std::size_t Checked(std::size_t index, std::size_t limit) {
    if (index >= limit)
      throw std::out_of_range("index " + std::to_string(index) + " is outside the list of " +
                              std::to_string(limit) + " elements");
    return index;
  }

  std::vector<T> items_;
  CommandStream<ListChange<T>> added_;
  CommandStream<ListChange<T>> removed_;
};

}  // namespace engine
