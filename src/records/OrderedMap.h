#pragma once
// A small map that keeps its entries in the order they were added, as the
// record maps keyed by integer are filled from their cells. Lookups are linear:
// these maps hold a handful of entries.
#include <cstddef>
#include <utility>
#include <vector>

namespace ZarnGamePlay {

template <class K, class V> class OrderedMap {
public:
  using Entry = std::pair<K, V>;

  // The value of key, or nullptr.
  [[nodiscard]] const V* Find(const K& key) const noexcept {
    for (const Entry& entry : entries_)
      if (entry.first == key) return &entry.second;
    return nullptr;
  }
  [[nodiscard]] V* Find(const K& key) noexcept {
    return const_cast<V*>(static_cast<const OrderedMap&>(*this).Find(key));
  }
  [[nodiscard]] bool Contains(const K& key) const noexcept { return Find(key) != nullptr; }
  // Adds the entry; false, and nothing changed, when the key is there already.
  bool Add(K key, V value) {
    if (Contains(key)) return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
  }
  // The value of key, added as V() when missing.
  V& operator[](const K& key) {
    if (V* value = Find(key)) return *value;
    return entries_.emplace_back(key, V()).second;
  }

  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
  [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
  [[nodiscard]] auto begin() const noexcept { return entries_.begin(); }
  [[nodiscard]] auto end() const noexcept { return entries_.end(); }

  friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
  std::vector<Entry> entries_;
};

// Hero skin id -> skin record id, and the like.
using IdMap = OrderedMap<int, int>;

}  // namespace ZarnGamePlay
