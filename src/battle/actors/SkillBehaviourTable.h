#pragma once
// The loaded behaviours of an actor's skills: one list of behaviour objects
// per skill id, walked in ascending id order (as a sorted map is). A sorted
// vector, since an actor has a handful of skills. Clearing keeps the storage
// of the table and of every list it held: the entries past the live ones are
// spares whose lists are empty but keep their room, and an addition swaps its
// list with a spare's, so that a unit used again for another battle or wave
// fills its table without allocating. Main thread only.
#include "platform/engine/Handle.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {

class SkillBehaviourTable {
public:
  using Behaviours = std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>;
  using value_type = std::pair<int, Behaviours>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  [[nodiscard]] const_iterator begin() const noexcept { return entries_.begin(); }
  [[nodiscard]] const_iterator end() const noexcept { return entries_.begin() + Live(); }
  [[nodiscard]] iterator begin() noexcept { return entries_.begin(); }
  [[nodiscard]] iterator end() noexcept { return entries_.begin() + Live(); }
  [[nodiscard]] bool empty() const noexcept { return live_ == 0; }
  [[nodiscard]] std::size_t size() const noexcept { return live_; }

  // The entry of skill `id`, or end().
  [[nodiscard]] const_iterator find(int id) const noexcept {
    const auto at = LowerBound(begin(), end(), id);
    return at != end() && at->first == id ? at : end();
  }
  [[nodiscard]] bool contains(int id) const noexcept { return find(id) != end(); }

  // Adds `behaviours` as the list of skill `id`, unless the id has one (then
  // nothing changes and false is returned). The list is taken by a swap:
  // `behaviours` comes back empty, holding a spare's storage.
  bool TryAdd(int id, Behaviours& behaviours) {
    const auto index = static_cast<std::ptrdiff_t>(LowerBound(begin(), end(), id) - begin());
    if (index < Live() && entries_[static_cast<std::size_t>(index)].first == id) return false;
    if (live_ == entries_.size()) entries_.emplace_back();
    // The first spare moves to its sorted place; the later live entries shift up by one.
    std::rotate(entries_.begin() + index, entries_.begin() + Live(), entries_.begin() + Live() + 1);
    value_type& entry = entries_[static_cast<std::size_t>(index)];
    entry.first = id;
    entry.second.swap(behaviours);
    behaviours.clear();
    ++live_;
    return true;
  }

  // Room for `entries` skills whose lists hold `each` behaviours, made now.
  void Reserve(std::size_t entries, std::size_t each) {
    if (entries_.size() < entries) entries_.resize(entries);
    for (std::size_t i = live_; i < entries_.size(); ++i) entries_[i].second.reserve(each);
  }

  // Empties the table; every list keeps its storage for later additions.
  void clear() noexcept {
    for (std::size_t i = 0; i < live_; ++i) entries_[i].second.clear();
    live_ = 0;
  }

private:
  [[nodiscard]] std::ptrdiff_t Live() const noexcept { return static_cast<std::ptrdiff_t>(live_); }
  template <class It>
  static It LowerBound(It first, It last, int id) noexcept {
    return std::lower_bound(first, last, id, [](const value_type& entry, int key) { return entry.first < key; });
  }

  std::vector<value_type> entries_;  // the live entries by id, then the spares
  std::size_t live_ = 0;
};

}  // namespace ZarnGamePlay
