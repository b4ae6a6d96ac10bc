#pragma once
// The key/value object that the object readers return: entries in the order of
// the file's pool, each key once.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <class V>
class TableObject {
public:
  using Entry = std::pair<std::string, V>;

  TableObject() = default;
  explicit TableObject(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  // The value of key, or nullptr.
  [[nodiscard]] const V* Find(std::string_view key) const noexcept {
    for (const Entry& entry : entries_) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  [[nodiscard]] bool Contains(std::string_view key) const noexcept { return Find(key) != nullptr; }
  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
  [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
  [[nodiscard]] auto begin() const noexcept { return entries_.begin(); }
  [[nodiscard]] auto end() const noexcept { return entries_.end(); }
  [[nodiscard]] const std::vector<Entry>& Entries() const noexcept { return entries_; }

  friend bool operator==(const TableObject&, const TableObject&) = default;

private:
  std::vector<Entry> entries_;
};
