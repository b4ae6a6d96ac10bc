/*
 * Compiles a JSON description of tables into the bytes of one table file. CompileTableFile parses
 * the text and hands each table in turn to one Compiler, which works out the columns first,
 * because their kinds and order fix the layout, and then encodes the rows cell by cell. Fixed-size
 * cells go into a row buffer, while texts, fractions, arrays and objects go into the pools of a
 * single TableFileWriter shared by all tables, leaving only a reference in the cell. Errors travel
 * outward as Failure exceptions that gain the row, column and table on the way.
 */
#include "TableJsonCompiler.h"

#include "TableFileWriter.h"
#include "config/TableSchema.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>

// Ordered, so that an object cell keeps its entries in the order written.
using json = nlohmann::ordered_json;
using namespace StaticConfigStructures;

namespace {

// ParseKind searches this list, so a kind absent here cannot be named in a description. A new kind
// also needs its case in ScriptKind and, unless its cell is a 4-byte reference, in CellSize.
constexpr std::array kAllKinds = {
    CellKind::Int,        CellKind::Float,         CellKind::Double,          CellKind::String,          CellKind::IntArray1D,
    CellKind::FloatArray1D, CellKind::StringArray1D, CellKind::IntArray2D,    CellKind::FloatArray2D,    CellKind::StringArray2D,
    CellKind::StringIntObject, CellKind::StringFloatObject, CellKind::StringStringObject,
};

// The script kind numbers, which the tool writes as each column's ret_t.
int ScriptKind(CellKind kind) {
  // Float and Double share number 1, so the default ret_t does not tell them apart.
  switch (kind) {
    case CellKind::Int: return 0;
    case CellKind::Float:
    case CellKind::Double: return 1;
    case CellKind::String: return 2;
    case CellKind::IntArray1D: return 3;
    case CellKind::IntArray2D: return 4;
    case CellKind::StringIntObject: return 5;
    case CellKind::FloatArray1D: return 6;
    case CellKind::FloatArray2D: return 7;
    case CellKind::StringFloatObject: return 8;
    case CellKind::StringArray1D: return 9;
    case CellKind::StringArray2D: return 10;
    case CellKind::StringStringObject: return 11;
  }
  return 0;
}

// Bytes a cell takes in a row: a number is a 16-bit tag plus a 32-bit value (6), a text reference
// is two 32-bit numbers (8), and an array or object reference is two 16-bit numbers (4). Cell must
// return exactly this many bytes, since the column offsets are summed from these sizes.
int CellSize(CellKind kind) {
  switch (kind) {
    case CellKind::Int:
    case CellKind::Float:
    case CellKind::Double: return 6;
    case CellKind::String: return 8;
    default: return 4;
  }
}

bool IsArray1D(CellKind k) { return k == CellKind::IntArray1D || k == CellKind::FloatArray1D || k == CellKind::StringArray1D; }
bool IsArray2D(CellKind k) { return k == CellKind::IntArray2D || k == CellKind::FloatArray2D || k == CellKind::StringArray2D; }

// These tables get a String id column when the description names no kind for it.
bool HasStringIds(std::string_view table) { return table == "global_setting" || table == "panel"; }

// An error in the description. Table catches this type alone to add the table's name, so errors
// that need that prefix must be turned into it first.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Matches the exact spelling that CellKindName gives, case included.
CellKind ParseKind(const json& value) {
  if (!value.is_string()) throw Failure("\"kind\" must be a kind name");
  const auto name = value.get<std::string>();
  for (CellKind kind : kAllKinds) {
    if (CellKindName(kind) == name) return kind;
  }
  throw Failure(fmt::format("unknown kind \"{}\"", name));
}

std::int32_t ToInt32(const json& value, std::string_view what) {
  if (!value.is_number_integer()) throw Failure(fmt::format("{} must be an integer", what));
  // The parser keeps non-negative integers as unsigned 64-bit, so each signedness is compared in
  // its own type before narrowing. Thus 4294967295 is refused instead of turning into -1.
  if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                 : (value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                    value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())) {
    throw Failure(fmt::format("{} {} does not fit 32 bits", what, value.dump()));
  }
  return static_cast<std::int32_t>(value.get<std::int64_t>());
}

// Accepts 0 to 65535; 65536 and -1 throw.
std::uint16_t ToUInt16(const json& value, std::string_view what) {
  const std::int32_t v = ToInt32(value, what);
  if (v < 0 || v > 0xFFFF) throw Failure(fmt::format("{} {} does not fit 16 bits", what, v));
  return static_cast<std::uint16_t>(v);
}

// Takes integers as well as fractions and rounds the double to the nearest float, so 0.1 loses
// digits here.
float ToFloat(const json& value, std::string_view what) {
  if (!value.is_number()) throw Failure(fmt::format("{} must be a number", what));
  return static_cast<float>(value.get<double>());
}

// ParseColumn fills the name, kind, metaId and ret_t; TableBody adds start and length, which
// depend on the columns before it.
struct Column {
  std::string name;
  CellKind kind = CellKind::Int;
  FieldOffRetInfo descriptor;
};

// Turns JSON tables into writer calls. The static methods only build bytes or columns; the others
// may append to the writer's pools.
class Compiler {
public:
  explicit Compiler(TableFileWriter& writer) : writer_(writer) {}

  void Table(const json& table) {
    if (!table.is_object()) throw Failure("a table must be an object");
    if (!table.contains("name") || !table["name"].is_string()) throw Failure("a table needs a \"name\"");
    const auto name = table["name"].get<std::string>();
    try {
      TableBody(name, table);
    } catch (const Failure& e) {
      // Puts the table in front of what TableBody reported, as in "table panel: row 0, column
      // path: must be a text".
      throw Failure(fmt::format("table {}: {}", name, e.what()));
    }
  }

private:
  void TableBody(const std::string& name, const json& table) {
    const TableSchema* schema = FindKnownTable(name);
    // A number in the description wins over the known table's. With neither it stays empty, which
    // is accepted as long as each column brings its own metaId.
    std::optional<int> number;
    if (table.contains("number")) number = ToInt32(table["number"], "\"number\"");
    else if (schema) number = schema->number;

    if (!table.contains("columns") || !table["columns"].is_array() || table["columns"].empty()) {
      throw Failure("needs a non-empty \"columns\" array");
    }
    std::vector<Column> columns;
    int start = 0;
    for (const json& spec : table["columns"]) {
      // The last argument is true just for the first column, which makes column 0 the id column.
      Column column = ParseColumn(name, schema, number, spec, columns.empty());
      // Cells lie back to back without padding. Columns of kinds Int, String and IntArray1D start
      // at 0, 6 and 14, and a row is 18 bytes.
      column.descriptor.start = start;
      column.descriptor.length = CellSize(column.kind);
      start += column.descriptor.length;
      columns.push_back(std::move(column));
    }

    std::string rows;
    // Gives the reference below something to bind to when "rows" is left out, so the table is
    // written with no rows.
    static const json kNoRows = json::array();
    const json& rowList = table.contains("rows") ? table["rows"] : kNoRows;
    if (!rowList.is_array()) throw Failure("\"rows\" must be an array");
    for (std::size_t r = 0; r < rowList.size(); ++r) {
      const json& row = rowList[r];
      // Walks the columns, not the row's values, so cells come out in column order whatever order
      // an object row uses, and each row has the same width.
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const json* value = nullptr;
        if (row.is_array()) {
          if (row.size() > columns.size()) throw Failure(fmt::format("row {} has {} values for {} columns", r, row.size(), columns.size()));
          // A row shorter than the column list leaves value null for the rest, and Cell then
          // writes zero bytes.
          if (c < row.size()) value = &row[c];
        } else if (row.is_object()) {
          if (const auto it = row.find(columns[c].name); it != row.end()) value = &*it;
        } else {
          throw Failure(fmt::format("row {} must be an array or an object", r));
        }
        try {
          // Array, object and text cells also append to the shared pools here, so the order of
          // rows and columns decides the pool order.
          rows += Cell(columns[c].kind, value);
        } catch (const std::exception& e) {
          // Catches every standard exception, not just Failure, so that a full pool's
          // std::length_error also gets its position and reaches Table as a Failure.
          throw Failure(fmt::format("row {}, column {}: {}", r, columns[c].name, e.what()));
        }
      }
      // The loop above looks up known column names only, so a misspelled key would be dropped
      // silently without this check.
      if (row.is_object()) {
        for (const auto& [key, unused] : row.items()) {
          bool known = false;
          for (const Column& column : columns) known = known || column.name == key;
          if (!known) throw Failure(fmt::format("row {} has a value for \"{}\", which is not a column", r, key));
        }
      }
    }
    std::vector<FieldOffRetInfo> descriptors;
    for (const Column& column : columns) descriptors.push_back(column.descriptor);
    writer_.AddTable(name, descriptors, rows);
  }

  // Settles one column: explicit fields come first, then the id column's defaults or the known
  // schema, and otherwise it throws. The kind must be settled before ret_t, which is derived from
  // it.
  static Column ParseColumn(const std::string& table, const TableSchema* schema, std::optional<int> number, const json& spec,
                            bool isId) {
    Column column;
    // Null for a column given by name alone; has then answers false for each key and the defaults
    // apply.
    const json* fields = spec.is_object() ? &spec : nullptr;
    if (spec.is_string()) column.name = spec.get<std::string>();
    else if (fields && fields->contains("name") && (*fields)["name"].is_string()) column.name = (*fields)["name"].get<std::string>();
    else throw Failure("a column must be a name or an object with a \"name\"");
    const auto has = [fields](const char* key) { return fields && fields->contains(key); };
    // Call only after has returned true for the key, since it dereferences fields and does not
    // check that the key exists.
    const auto field = [fields](const char* key) -> const json& { return (*fields)[key]; };

    const ColumnSchema* known = nullptr;
    // The id column has its own rules for kind and meta id, so the schema is not searched for it.
    if (schema && !isId) {
      for (const ColumnSchema& c : schema->columns) {
        if (c.name == column.name) known = &c;
      }
    }
    // Kind
    if (has("kind")) column.kind = ParseKind(field("kind"));
    else if (isId) column.kind = HasStringIds(table) ? CellKind::String : CellKind::Int;
    else if (known && IsKindFixed(*known)) column.kind = known->kind;
    else throw Failure(fmt::format("column {} needs a \"kind\"", column.name));
    // Meta id
    if (has("metaId")) {
      column.descriptor.metaId = ToInt32(field("metaId"), "\"metaId\"");
    } else {
      if (!number) throw Failure(fmt::format("column {} needs a \"metaId\", or the table a \"number\"", column.name));
      if (isId) {
        // Table 38 gives its id column 3800001.
        column.descriptor.metaId = *number * 100000 + 1;
      } else {
        int k = 0;
        if (has("k")) k = ToInt32(field("k"), "\"k\"");
        else if (known) k = known->k;
        else throw Failure(fmt::format("column {} needs a \"k\"", column.name));
        // Table 38 with k 2 gives 3800000 + 1000 + 2 = 3801002.
        column.descriptor.metaId = *number * 100000 + 1000 + k;
      }
    }
    column.descriptor.ret_t = has("ret_t") ? ToInt32(field("ret_t"), "\"ret_t\"") : ScriptKind(column.kind);
    return column;
  }

  // The raw reference form {"headIndex": H, "length": L}, if the value has it.
  static std::optional<std::string> RawReference(const json& value) {
    // Having "headIndex" is what marks the form; a missing "length" counts as 0.
    if (!value.is_object() || !value.contains("headIndex")) return std::nullopt;
    return TableFileWriter::ReferenceCell(ToUInt16(value["headIndex"], "\"headIndex\""),
                                          ToUInt16(value.value("length", json(0)), "\"length\""));
  }

  // Encodes one value as exactly CellSize(kind) bytes. Null stands for both a missing value and a
  // JSON null, and is handled before the kind matters.
  std::string Cell(CellKind kind, const json* value) {
    if (!value || value->is_null()) return std::string(static_cast<std::size_t>(CellSize(kind)), '\0');
    const json& v = *value;
    switch (kind) {
      case CellKind::Int:
      case CellKind::Float:
      case CellKind::Double: return NumberCell(kind, v);
      case CellKind::String: {
        // The given index and length are stored as they are, and nothing is added to the text
        // pool.
        if (v.is_object() && v.contains("index")) {
          return TableFileWriter::StringCell(
              QXString{ToInt32(v["index"], "\"index\""), ToInt32(v.value("length", json(0)), "\"length\"")});
        }
        if (!v.is_string()) throw Failure("must be a text");
        return TableFileWriter::StringCell(writer_.AddText(v.get<std::string>()));
      }
      default: break;
    }
    // Tested before the object kinds, so {"headIndex": 5} is always a reference. An entry whose
    // key really is headIndex must use the pair form [["headIndex", 5]].
    if (auto raw = RawReference(v)) return *raw;
    if (IsArray1D(kind)) {
      const QXPolyArray array = PolyArray(v);
      return TableFileWriter::ReferenceCell(array.headIndex, array.length);
    }
    if (IsArray2D(kind)) {
      if (!v.is_array()) throw Failure("must be an array of arrays");
      std::vector<QXPolyArray> rows;
      // The inner arrays go into the pools first, because AddRows stores their references. [[1,
      // 2], [3]] makes two AddPolyValues calls, then one AddRows call with two references.
      for (const json& row : v) rows.push_back(PolyArray(row));
      const QXPolyArray2D array = writer_.AddRows(rows);
      return TableFileWriter::ReferenceCell(array.headIndex, array.length);
    }
    std::vector<QXPolyKVPair> entries;
    // Braces evaluate left to right, so the key enters the text pool before its value and the
    // output is repeatable.
    const auto add = [&](const std::string& key, const json& item) { entries.push_back(QXPolyKVPair{writer_.AddText(key), Poly(item)}); };
    if (v.is_object()) {
      for (const auto& [key, item] : v.items()) add(key, item);
    } else if (v.is_array()) {
      // The pair form can repeat a key, which a parsed JSON object cannot hold.
      for (const json& pair : v) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) throw Failure("object entries must be [\"key\", value] pairs");
        add(pair[0].get<std::string>(), pair[1]);
      }
    } else {
      throw Failure("must be an object");
    }
    const QXPolyObject object = writer_.AddEntries(entries);
    return TableFileWriter::ReferenceCell(object.headIndex, object.length);
  }

  static std::string NumberCell(CellKind kind, const json& v) {
    if (v.is_object() && v.contains("tag")) {
      const std::uint16_t tag = ToUInt16(v["tag"], "\"tag\"");
      const json value = v.value("value", json(0));
      // A fraction is stored by its float32 bit pattern under the given tag: 1.5 becomes
      // 1069547520.
      if (value.is_number_float()) return TableFileWriter::NumberCell(tag, FloatBits(value));
      return TableFileWriter::NumberCell(tag, ToInt32(value, "\"value\""));
    }
    // Integers keep tag 1 even in Float and Double columns: 3 is stored as an integer, while 3.0
    // parses as a fraction and gets tag 2. An Int column refuses 3.0.
    if (v.is_number_integer()) return TableFileWriter::IntCell(ToInt32(v, "the value"));
    if (kind == CellKind::Int) throw Failure("must be an integer");
    return TableFileWriter::FloatCell(ToFloat(v, "the value"));
  }

  static std::int32_t FloatBits(const json& v) {
    return static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(ToFloat(v, "the value")));
  }

  QXPolyArray PolyArray(const json& v) {
    if (!v.is_array()) throw Failure("must be an array");
    std::vector<QXPolyValue> values;
    // Collects all values before the single append, so that one reference covers the whole array.
    for (const json& item : v) values.push_back(Poly(item));
    return writer_.AddPolyValues(values);
  }

  // Encodes a value as a type t and a number i. 7 becomes {-2, 7}; 0.5 becomes {-1, its float pool
  // index}. The integer test must precede is_number, which is true for integers too.
  QXPolyValue Poly(const json& v) {
    if (v.is_null()) return QXPolyValue{-3, 0};
    if (v.is_number_integer()) return QXPolyValue{kPolyInt, ToInt32(v, "an array value")};
    if (v.is_number()) return QXPolyValue{kPolyFloat, writer_.AddFloat(static_cast<float>(v.get<double>()))};
    if (v.is_string()) {
      const QXString text = writer_.AddText(v.get<std::string>());
      // A text has no type code of its own: t holds its index, which is zero or more, and i its
      // length.
      return QXPolyValue{text.index, text.length};
    }
    if (v.is_object() && v.contains("t")) return QXPolyValue{ToInt32(v["t"], "\"t\""), ToInt32(v.value("i", json(0)), "\"i\"")};
    throw Failure(fmt::format("{} is not an array or object value", v.dump()));
  }

  TableFileWriter& writer_;
};

}  // namespace

std::string CompileTableFile(std::string_view jsonText) {
  json source;
  try {
    // The parser rejects malformed UTF-8 in strings, which keeps the promise that AddText asks
    // for.
    source = json::parse(jsonText);
  } catch (const json::parse_error& e) {
    // The library's parse_error is not a std::runtime_error, the type that callers are told to
    // expect.
    throw std::runtime_error(fmt::format("not valid JSON: {}", e.what()));
  }
  if (!source.is_object() || !source.contains("tables") || !source["tables"].is_array()) {
    throw std::runtime_error("the description needs a \"tables\" array");
  }
  TableFileWriter writer;
  Compiler compiler(writer);
  for (const json& table : source["tables"]) compiler.Table(table);
  return writer.Bytes();
}

void CompileTableFile(std::string_view jsonText, const std::string& outputPath) {
  // Compiles before opening the output, so a faulty description leaves an existing file as it was.
  const std::string bytes = CompileTableFile(jsonText);
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test below also sees late write errors, as well as a failed
  // open.
  out.close();
  if (!out) throw std::runtime_error(fmt::format("cannot write \"{}\"", outputPath));
}
