#pragma once
// A small multimap: each key holds a list of values, appended in order. Keys
// are walked in the order of an OrderedDictionary (insertion order, a removed
// key's slot reused by the next new one), which is the order GetKeyAt counts
// in. Keys and values are printed with fmt, so both need a formatter.
#include "platform/engine/Log.h"
#include "platform/engine/OrderedDictionary.h"

#include <fmt/format.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace AssetBundleManagement {

template <class T1, class T2>
class ABMultimap {
public:
  // The key's list; throws std::out_of_range for a key with no list.
  std::vector<T2>& operator[](const T1& key) {
    if (auto* values = _multimap.Find(key)) return *values;
    throw std::out_of_range(fmt::format("the key {} is not in the multimap", key));
  }

  void Add(const T1& key, T2 value) { _multimap[key].push_back(std::move(value)); }
  [[nodiscard]] bool ContainsKey(const T1& key) const noexcept { return _multimap.Contains(key); }

  // Logs whether the key is there, then removes it; a missing key throws
  // std::invalid_argument.
  bool RemoveKey(const T1& key) {
    const bool present = ContainsKey(key);
    zarn::engine::Log::Message("{}", present ? "True" : "False");
    if (!present) throw std::invalid_argument(fmt::format("ABMultimap didn't contains a key named : {}", key));
    _multimap.Remove(key);
    return true;
  }

  // The key at that position of the walk; throws std::out_of_range past the end.
  [[nodiscard]] const T1& GetKeyAt(std::size_t index) const {
    std::size_t i = 0;
    for (const auto& entry : _multimap)
      if (i++ == index) return entry.first;
    throw std::out_of_range(fmt::format("the multimap has no key at {}", index));
  }

  void Clear() noexcept { _multimap.Clear(); }
  [[nodiscard]] std::vector<T1> Keys() const {
    std::vector<T1> keys;
    for (const auto& entry : _multimap) keys.push_back(entry.first);
    return keys;
  }
  [[nodiscard]] std::size_t Count() const noexcept { return _multimap.size(); }

  // One line per value, "key : <key>, value No.<position in its list> : <value>".
  [[nodiscard]] std::vector<std::string> Print() const {
    std::vector<std::string> lines;
    for (const auto& [key, values] : _multimap)
      for (std::size_t i = 0; i < values.size(); ++i)
        lines.push_back(fmt::format("key : {0}, value No.{1} : {2}", key, i, values[i]));
    return lines;
  }

private:
  zarn::engine::OrderedDictionary<T1, std::vector<T2>> _multimap;
};

}  // namespace AssetBundleManagement
