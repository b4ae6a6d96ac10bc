#pragma once
// A dictionary whose walk order is fixed by what was done to it, never by
// hashes or addresses: entries sit in slots in the order they were added, a
// removal frees its slot, and the next insertion takes the slot freed most
// recently (so after removing k2 from {k1, k2, k3} and adding k4 the walk is
// k1, k4, k3). Battles walk such dictionaries to make decisions, so the same
// inputs give the same order on every run.
//
// Lookups are linear: these dictionaries hold a handful to a few dozen
// entries, where a scan of the slots beats hashing.
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace zarn::engine {

template <class K, class V>
class OrderedDictionary {
public:
  using value_type = std::pair<const K, V>;
  using Slot = std::optional<value_type>;

  template <bool Const>
  class Iterator {
  public:
    using Slots = std::conditional_t<Const, const std::vector<Slot>, std::vector<Slot>>;
    using Entry = std::pair<const K, V>;
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const Entry&, Entry&>;
    using pointer = std::conditional_t<Const, const Entry*, Entry*>;

    Iterator() = default;
    Iterator(Slots* slots, std::size_t index) : slots_(slots), index_(index) { Skip(); }
    reference operator*() const { return *(*slots_)[index_]; }
    pointer operator->() const { return &*(*slots_)[index_]; }
    Iterator& operator++() {
      ++index_;
      Skip();
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.index_ == b.index_; }

  private:
    void Skip() {
      while (index_ < slots_->size() && !(*slots_)[index_]) ++index_;
    }
    Slots* slots_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  // The value of key, or nullptr.
  [[nodiscard]] const V* Find(const K& key) const noexcept {
    for (const auto& slot : slots_) {
      if (slot && slot->first == key) return &slot->second;
    }
    return nullptr;
  }
  [[nodiscard]] V* Find(const K& key) noexcept {
    return const_cast<V*>(static_cast<const OrderedDictionary&>(*this).Find(key));
  }
  [[nodiscard]] bool Contains(const K& key) const noexcept { return Find(key) != nullptr; }

  // Adds the entry; false, and nothing changed, when the key is there already.
  bool Add(K key, V value) {
    if (Contains(key)) return false;
    Place(std::move(key), std::move(value));
    return true;
  }
  // The value of key, added as V() when missing.
  V& operator[](const K& key) {
    if (V* value = Find(key)) return *value;
    return Place(key, V());
  }
  // False when the key was not there.
  bool Remove(const K& key) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i] && slots_[i]->first == key) {
        slots_[i].reset();
        free_.push_back(i);
        --count_;
        return true;
      }
    }
    return false;
  }
  void Clear() noexcept {
    slots_.clear();
    free_.clear();
    count_ = 0;
  }

  [[nodiscard]] std::size_t size() const noexcept { return count_; }
  [[nodiscard]] bool empty() const noexcept { return count_ == 0; }
  [[nodiscard]] iterator begin() noexcept { return iterator(&slots_, 0); }
  [[nodiscard]] iterator end() noexcept { return iterator(&slots_, slots_.size()); }
  [[nodiscard]] const_iterator begin() const noexcept { return const_iterator(&slots_, 0); }
  [[nodiscard]] const_iterator end() const noexcept { return const_iterator(&slots_, slots_.size()); }
  // Room for `count` entries, so that the dictionary allocates nothing until
  // it holds more.
  void Reserve(std::size_t count) {
    slots_.reserve(count);
    free_.reserve(count);
  }
  // The keys in walk order (a snapshot to walk while entries are removed).
  [[nodiscard]] std::vector<K> Keys() const {
    std::vector<K> keys;
    KeysInto(keys);
    return keys;
  }
  // The same snapshot, in storage of the caller's that is reused.
  void KeysInto(std::vector<K>& keys) const {
    keys.clear();
    keys.reserve(count_);
    for (const auto& entry : *this) keys.push_back(entry.first);
  }

  // Equal when both walk the same entries in the same order.
  friend bool operator==(const OrderedDictionary& a, const OrderedDictionary& b) {
    if (a.count_ != b.count_) return false;
    auto i = a.begin();
    for (const auto& entry : b) {
      if (i->first != entry.first || !(i->second == entry.second)) return false;
      ++i;
    }
    return true;
  }

private:
  V& Place(K key, V value) {
    std::size_t index = slots_.size();
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
      slots_[index].emplace(std::move(key), std::move(value));
    } else {
      slots_.emplace_back(std::in_place, std::move(key), std::move(value));
    }
    ++count_;
    return slots_[index]->second;
  }

  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;  // freed slots, the most recent last
  std::size_t count_ = 0;
};

}  // namespace zarn::engine
