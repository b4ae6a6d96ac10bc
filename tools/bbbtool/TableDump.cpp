/*
 * Walks the loader's tables and writes each chosen row as one line of JSON. For each table the
 * schema, if there is one, and the descriptors are first merged into a list of output columns,
 * which then serves all its rows. Each cell is decoded by its column's kind, by its width or as
 * hex, and a TableError replaces only that cell's value, so the rest of the row still prints. The
 * loader is only read, and the output stream receives finished lines.
 */
#include "TableDump.h"

#include "config/BinLoader.h"
#include "config/FloatText.h"
#include "config/LittleEndian.h"
#include "config/TableSchema.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <ostream>

using json = nlohmann::ordered_json;
using little_endian::Load;

namespace {

// The position is an index into the table's descriptors, not a meta id. Decode() tests raw first,
// then whether a kind is set.
struct OutColumn {
  std::string key;
  int position = 0;
  std::optional<CellKind> kind;  // none: by cell width
  bool raw = false;              // hex bytes
};

// Returns the first match if a meta id occurs twice, and -1 if it is absent.
int PositionOf(std::span<const FieldOffRetInfo> descriptors, int metaId) {
  for (std::size_t c = 0; c < descriptors.size(); ++c) {
    if (descriptors[c].metaId == metaId) return static_cast<int>(c);
  }
  return -1;
}

// Sets the key order of the printed rows: the id, the schema's columns in schema order, then
// whatever no schema entry claimed. With descriptors of meta ids 5, 9 and 7, and a schema whose id
// is 5 and whose one column is 7, the keys are "id", that column's name and "#9". Without a schema
// nothing is claimed, so every column becomes raw.
std::vector<OutColumn> ColumnsOf(const TableSchema* schema, std::span<const FieldOffRetInfo> descriptors, bool stringIds) {
  std::vector<OutColumn> columns;
  std::vector<bool> claimed(descriptors.size(), false);
  if (schema) {
    const auto add = [&](std::string_view key, int metaId, std::optional<CellKind> kind) {
      const int position = PositionOf(descriptors, metaId);
      // A schema column that the loaded table lacks is left out, so its key is missing from the
      // rows rather than null.
      if (position < 0) return;
      claimed[static_cast<std::size_t>(position)] = true;
      columns.push_back(OutColumn{std::string(key), position, kind});
    };
    add("id", schema->IdMetaId(), stringIds ? CellKind::String : CellKind::Int);
    for (const ColumnSchema& column : schema->columns) {
      add(column.name, schema->MetaId(column), IsKindFixed(column) ? std::optional(column.kind) : std::nullopt);
    }
  }
  for (std::size_t c = 0; c < descriptors.size(); ++c) {
    if (claimed[c]) continue;
    if (schema) columns.push_back(OutColumn{fmt::format("#{}", descriptors[c].metaId), static_cast<int>(c), std::nullopt});
    else columns.push_back(OutColumn{std::to_string(c), static_cast<int>(c), std::nullopt, true});
  }
  return columns;
}

std::string Hex(std::span<const std::byte> bytes) {
  std::string text;
  // The padding to two digits keeps byte borders readable: the bytes 0a ff give "0aff".
  for (const std::byte b : bytes) text += fmt::format("{:02x}", static_cast<unsigned>(b));
  return text;
}

// The 2D kinds share the cases of the 1D ones because Decode() passes the outer kind for every
// inner row. String arrays take the default branch, where an absent string becomes JSON null and
// so differs from an empty one.
json Array1D(const BinLoader& loader, CellKind kind, StaticConfigStructures::QXPolyArray array, int t) {
  json values = json::array();
  switch (kind) {
    case CellKind::IntArray1D:
    case CellKind::IntArray2D:
      for (int v : loader.GetIntArray1D(array, t)) values.push_back(v);
      break;
    case CellKind::FloatArray1D:
    case CellKind::FloatArray2D:
      // JSON numbers are held as doubles, and a float widened directly would show its binary
      // remainder: 0.1f would print as 0.10000000149011612.
      for (float v : loader.GetFloatArray1D(array, t)) values.push_back(FloatToDouble7(v));
      break;
    default:
      for (const auto& v : loader.GetStringArray1D(array, t)) values.push_back(v ? json(*v) : json(nullptr));
      break;
  }
  return values;
}

template <class V, class Convert>
json Object(const TableObject<V>& object, Convert convert) {
  json out = json::object();
  for (const auto& [key, value] : object) out[key] = convert(value);
  return out;
}

// The width tells the cell forms apart: 6 bytes are a 16-bit tag and a 32-bit value, 8 are the
// index and length of a text, 4 are two 16-bit halves of a reference.
json ByWidth(const BinLoader& loader, int t, int row, int field) {
  const std::span<const std::byte> cell = loader.GetCellBytes(t, row, field);
  switch (cell.size()) {
    case 6: {
      const auto tag = Load<std::uint16_t>(cell.data());
      if (tag == 1) return loader.GetIntField(t, row, field);
      if (tag == 2) return FloatToDouble7(loader.GetFloatField(t, row, field));
      return json{{"tag", tag}, {"int", loader.GetIntField(t, row, field)}};
    }
    case 8: return loader.GetString(loader.GetQXStringField(t, row, field), t);
    case 4: {
      // The cell does not say what kind of elements it refers to, so the reference is printed
      // without being followed.
      const auto ref = loader.GetQXPolyArrayField(t, row, field);
      return json{{"headIndex", ref.headIndex}, {"length", ref.length}};
    }
    default: return Hex(cell);
  }
}

json Decode(const BinLoader& loader, int t, int row, const OutColumn& column) {
  const int f = column.position;
  // This must come before the test of the kind, because a raw column has no kind either and would
  // otherwise be decoded by width.
  if (column.raw) return Hex(loader.GetCellBytes(t, row, f));
  if (!column.kind) return ByWidth(loader, t, row, f);
  const CellKind kind = *column.kind;
  switch (kind) {
    case CellKind::Int: return loader.GetIntField(t, row, f);
    case CellKind::Float: return FloatToDouble7(loader.GetFloatField(t, row, f));
    case CellKind::Double: return loader.GetDoubleField(t, row, f);
    case CellKind::String: return loader.GetString(loader.GetQXStringField(t, row, f), t);
    case CellKind::IntArray1D:
    case CellKind::FloatArray1D:
    case CellKind::StringArray1D: return Array1D(loader, kind, loader.GetQXPolyArrayField(t, row, f), t);
    case CellKind::IntArray2D:
    case CellKind::FloatArray2D:
    case CellKind::StringArray2D: {
      const auto array = loader.GetQXPolyArray2DField(t, row, f);
      json rows = json::array();
      // Each inner reference is resolved and then decoded as a 1D array; a length of 0 gives an
      // empty list. An error in one inner row replaces the whole cell.
      for (int k = 0; k < array.length; ++k) rows.push_back(Array1D(loader, kind, loader.GetPolyArray1D(array, k, t), t));
      return rows;
    }
    case CellKind::StringIntObject:
      return Object(loader.GetIntObject(loader.GetQXPolyObjectField(t, row, f), t), [](int v) { return v; });
    case CellKind::StringFloatObject:
      return Object(loader.GetFloatObject(loader.GetQXPolyObjectField(t, row, f), t), [](float v) { return FloatToDouble7(v); });
    case CellKind::StringStringObject:
      return Object(loader.GetStringObject(loader.GetQXPolyObjectField(t, row, f), t), [](const std::string& v) { return v; });
  }
  // Reached only by a kind that no case handles, which prints as null.
  return nullptr;
}

// The row of the id, or -1.
int RowOf(const BinLoader& loader, int t, bool stringIds, const std::string& id) {
  if (stringIds) {
    // The string lookup reports an unknown id by exception. It becomes -1 here because the caller
    // skips negative rows; other errors pass through.
    try {
      return loader.StringIdToIndex(id, t);
    } catch (const TableKeyNotFound&) {
      return -1;
    }
  }
  int value = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  // The whole text must be a number that fits an int: "12" is accepted, while "12x", an empty text
  // and "99999999999" find no row.
  if (error != std::errc() || end != id.data() + id.size()) return -1;
  return loader.GetIdIndex(t, value);
}

// An indent of -1 keeps the object on one line. The replace handler puts a replacement character
// for invalid UTF-8, where the default would throw and end the dump.
void PrintLine(std::ostream& out, const json& line) {
  out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace

int DumpTables(const BinLoader& loader, const DumpOptions& options, std::ostream& out) {
  int printed = 0;
  for (int t = 0; t < loader.TableCount(); ++t) {
    const std::string name(loader.GetTableName(t));
    // The loop goes on after a match, so several tables of the same name are all printed.
    if (options.table && name != *options.table) continue;
    const TableSchema* schema = FindKnownTable(name);
    const auto descriptors = loader.GetFieldORInfo(t);
    // Decides both how the id column is decoded and how options.id is looked up.
    const bool stringIds = schema && (name == "global_setting" || name == "panel");

    if (!options.table || !schema) {
      json header{{"table", name}, {"index", t}, {"group", loader.GetGroupIndex(t)}, {"rowCount", loader.GetObjectCount(t)},
                  {"rowSize", loader.GetStructureSize(t)}};
      if (!schema) {
        json list = json::array();
        for (const FieldOffRetInfo& d : descriptors) {
          list.push_back({{"start", d.start}, {"length", d.length}, {"ret_t", d.ret_t}, {"metaId", d.metaId}});
        }
        header["descriptors"] = std::move(list);
      }
      PrintLine(out, header);
    }

    const std::vector<OutColumn> columns = ColumnsOf(schema, descriptors, stringIds);
    const auto printRow = [&](int row) {
      json line = json::object();
      for (const OutColumn& column : columns) {
        // The try is inside the column loop so that one unreadable cell costs only its own value;
        // the row is still printed and counted.
        try {
          line[column.key] = Decode(loader, t, row, column);
        } catch (const TableError& e) {
          line[column.key] = json{{"error", e.what()}};
        }
      }
      PrintLine(out, line);
      ++printed;
    };
    if (options.id) {
      // A table without the id prints no row, which is not an error. Its header line may already
      // have been written, and header lines are not counted.
      if (const int row = RowOf(loader, t, stringIds, *options.id); row >= 0) printRow(row);
    } else {
      for (int row = 0; row < loader.GetObjectCount(t); ++row) printRow(row);
    }
  }
  return printed;
}
