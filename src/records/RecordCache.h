#pragma once
// One dictionary of the record cache: the record of each key asked for, built
// on the first request and kept until the cache is emptied. A value record is
// kept by value and handed out as a copy; a shared record (Entry =
// std::shared_ptr<R>) is owned here and handed out as the object itself.
//
// A record whose construction throws is not added: the error passes to the
// caller, and the next request for that key tries again.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace ZarnGamePlay {

template <class Entry, class Key = int> class RecordCache {
public:
  [[nodiscard]] const Entry& Get(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(key, Make(key)).first;
    return it->second;
  }
  void Clear() noexcept { entries_.clear(); }
  [[nodiscard]] std::size_t Count() const noexcept { return entries_.size(); }

private:
  template <class T> struct IsShared : std::false_type {};
  template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type {};

  static Entry Make(const Key& key) {
    if constexpr (IsShared<Entry>::value)
      return std::make_shared<typename Entry::element_type>(key);
    else
      return Entry(key);
  }

  std::unordered_map<Key, Entry> entries_;
};

}  // namespace ZarnGamePlay
