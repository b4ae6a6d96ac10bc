#pragma once
// The configuration tables kept as JSON: two that ship inside the asset
// bundles ("audio", "skill_resource_table", read as the text assets
// "Config/<name>"), and the tables of the configuration folder, files
// "<name>.json" whose member "content" holds the table in row-array form:
// row 0 the column names, every further row one record with its id in cell 0.
// Such a table is turned into an object keyed by the records' ids (ConvertJson)
// and kept for the process; a lookup walks '&'-separated keys into it.
//
// Table names are plain names (letters, digits, underscore): a name from the
// scripts cannot reach a file outside the configuration folder. Values are
// handed out read-only, so no caller can change the cache for the others.
#include "platform/io/JsonFwd.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class ConfigTextAssetSource;

namespace zarn::io {
class JsonNode;
}

class JsonLoader {
public:
  // The process-wide loader: tables from the persistent "Configures" folder;
  // bundle tables from the installed text-asset source, by default that same
  // folder.
  [[nodiscard]] static JsonLoader& GetInstance();

  // configFolder gives the folder of the table files at each first read of a
  // table; assets gives the bundle tables.
  JsonLoader(std::function<std::string()> configFolder, std::shared_ptr<ConfigTextAssetSource> assets);
  ~JsonLoader();
  JsonLoader(const JsonLoader&) = delete;
  JsonLoader& operator=(const JsonLoader&) = delete;

  // The asset loader installs its source here once bundles can be read.
  void SetTextAssetSource(std::shared_ptr<ConfigTextAssetSource> assets);

  // The value at a path "table&key&key…": the whole table without keys, or
  // nullptr when the table cannot be read (logged; nothing is cached, so a
  // later call tries again) or an object on the path lacks the key. A key
  // applied to a value that is not an object throws std::invalid_argument.
  // The value lives as long as the loader.
  [[nodiscard]] const zarn::io::Json* GetConfigByName(std::string_view name);

  // The object form of a row-array table: one member per record, named by the
  // text of its cell 0 (a later record of the same id replaces the earlier one
  // in its place), each an object of column name to cell. An empty array is
  // itself turned into an empty object and returned. A record that is not an
  // array as long as the header, or whose id is not a string or a number, is
  // skipped with a log line; a table without a header of column names gives
  // an empty object with a log line. Nothing throws: server data goes through
  // here.
  [[nodiscard]] static zarn::io::Json ConvertJson(zarn::io::Json& jsonData);
  // The same conversion of a row-array table held as nodes (a table-form key
  // of a server reply), without going through a value: the records hold the
  // cells' own nodes. An empty array gives an empty object; the rows are not
  // changed.
  [[nodiscard]] static zarn::io::JsonNode ConvertNode(const zarn::io::JsonNode& rows);

private:
  const zarn::io::Json* LoadTable(const std::string& table);

  std::function<std::string()> configFolder_;
  std::shared_ptr<ConfigTextAssetSource> assets_;
  std::map<std::string, std::unique_ptr<const zarn::io::Json>, std::less<>> _loadedConfig;
};
