#include "shell/ZarnEventArgs.h"

#include <stdexcept>

namespace ZarnNotification {

void ZarnEventArgs::Table::Add(std::string_view key, std::any value) {
  if (!values_.try_emplace(std::string(key), std::move(value)).second) {
    throw std::invalid_argument("event argument \"" + std::string(key) + "\" is already present");
  }
}

const std::any* ZarnEventArgs::Table::Find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->second.has_value()) return nullptr;
  return &it->second;
}

bool ZarnEventArgs::Table::Contains(std::string_view key) const { return values_.find(key) != values_.end(); }

void ZarnEventArgs::Table::Remove(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

}  // namespace ZarnNotification
