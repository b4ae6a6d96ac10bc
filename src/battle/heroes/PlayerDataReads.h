#pragma once
// Reads of the player data and the records for the account-wide bonus
// calculators, which skip what they cannot read instead of stopping.
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/io/JsonNode.h"
#include "records/StaticConfigManager.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

// The node at a "&&"-joined path; missing (logged) for a path the store refuses.
inline zarn::io::JsonNode ReadUserData(const std::string& path) {
  try {
    return DataCenterManager::GetInstance().GetUserDataByKey(path);
  } catch (const std::exception& error) {
    zarn::engine::Log::Error("player data \"{}\" cannot be read ({})", path, error.what());
    return zarn::io::JsonNode::Missing();
  }
}

// A record by id; none (logged) when it cannot be built.
template <class Record, class Getter> std::optional<Record> FindRecord(Getter getter, int id, const char* what) {
  try {
    return (StaticConfigManager::GetInstance().*getter)(id);
  } catch (const std::exception& error) {
    zarn::engine::Log::Error("{} {} cannot be read ({}); skipped", what, id, error.what());
    return std::nullopt;
  }
}

// The entries of an object (its values, in order) or of an array.
inline std::vector<zarn::io::JsonNode> JsonEntries(const zarn::io::JsonNode& node) {
  std::vector<zarn::io::JsonNode> entries;
  if (node.IsObject()) {
    for (const std::string& key : node.Keys()) entries.push_back(node.Get(key));
  } else if (node.IsArray()) {
    for (std::size_t i = 0; i < node.Size(); ++i) entries.push_back(node.At(i));
  }
  return entries;
}

// Element i of a record row, 0 past its end; as an index, truncated.
inline float RowValue(const std::vector<float>& row, std::size_t i) { return i < row.size() ? row[i] : 0.0f; }
inline int RowIndex(const std::vector<float>& row, std::size_t i) { return static_cast<int>(RowValue(row, i)); }

}  // namespace ZarnGamePlay
