/*
 * Turns the raw bytes of table files into tables, id maps and pools of a TableStore, in two
 * stages. AppendTableFile runs a FileParser over one file: ReadBlock moves a single cursor, pos_,
 * from block to block and passes each to AddTable or AddPool. The results gather in the parser and
 * reach the store only after Parse returns. BuildStringIds belongs after the last file, since it
 * picks the last table of a name and reads its ids through that table's pool group. Rows are not
 * copied: they point into the file's bytes, which the store keeps.
 */
#include "config/TableFileReader.h"

#include "config/LittleEndian.h"
#include "config/TableErrors.h"
#include "config/TableSchema.h"
#include "config/Utf16Text.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using namespace StaticConfigStructures;
using little_endian::Load;

namespace {

// The values index both kPools and seen_, so their order must match the entries of kPools. Count
// only gives the size.
enum class PoolKind { Float, PolyValue, Array1D, KVPair, Text, Count };

struct PoolFormat {
  std::string_view name;
  std::size_t recordSize;
};

// Record sizes are in bytes as stored in the file. Text has size 1, so a text block of whatever
// length is a whole number of records.
constexpr std::array<PoolFormat, static_cast<std::size_t>(PoolKind::Count)> kPools{{
    {"float", 4}, {"polyvalue", 8}, {"array1d", 4}, {"kvpair", 16}, {"text", 1},
}};

// Four int32 fields: start, length, ret_t and metaId.
constexpr std::size_t kDescriptorSize = 16;
// A 16-bit tag followed by a 4-byte value, which is why values are read at offset 2 of a cell.
constexpr int kNumberCellSize = 6;
constexpr std::uint16_t kFloatTag = 2;
// The game multiplies table numbers (a value by a level, a growth, a
// percentage): a NaN or an infinity has no use in a table, and neither has a
// float so close to the end of the range (3e38) that every such product
// overflows. A million times the largest table number still fits.
constexpr float kLargestNumber = std::numeric_limits<float>::max() / 1e6f;

// The finite test turns away NaN and both infinities; fabs applies the same limit to negative
// numbers.
bool IsUsableNumber(float value) noexcept { return std::isfinite(value) && std::fabs(value) <= kLargestNumber; }

constexpr std::string_view kUsableNumber = "a finite number of at most 3.4e+32 either way";

bool IsNumberKind(CellKind kind) noexcept { return kind == CellKind::Int || kind == CellKind::Float || kind == CellKind::Double; }

// The position of the first descriptor with that meta id, or -1.
int ColumnOf(const LoadedTable& table, int metaId) noexcept {
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (table.columns[c].metaId == metaId) return static_cast<int>(c);
  }
  return -1;
}

// The blocks of one file, read with every length checked.
class FileParser {
public:
  FileParser(const std::byte* data, std::size_t size, std::string_view fileName, int group)
      : data_(data), size_(size), fileName_(fileName), group_(group) {}

  // Missing pools can only be detected once the last block is read, because the blocks may come in
  // a different order in each file.
  void Parse() {
    while (pos_ < size_) ReadBlock();
    for (std::size_t kind = 0; kind < kPools.size(); ++kind) {
      if (!seen_[kind]) Fail(fmt::format("no \"{}\" pool block: the file is incomplete", kPools[kind].name));
    }
    for (std::size_t k = 0; k < pools.floats.size(); ++k) {
      if (!IsUsableNumber(pools.floats[k]))
        Fail(fmt::format("entry {} of the \"float\" pool holds {}, not {}", k, pools.floats[k], kUsableNumber));
    }
  }

  std::vector<LoadedTable> tables;
  TablePools pools;

private:
  [[noreturn]] void Fail(std::string_view what) const {
    throw TableLoadError(fmt::format("table file \"{}\": {}", fileName_, what));
  }

  // Relies on pos_ never passing size_: each advance follows a check against this value.
  std::size_t Remaining() const noexcept { return size_ - pos_; }

  std::int32_t ReadInt32(std::string_view field) {
    if (Remaining() < 4) Fail(fmt::format("{} cut short at byte {}", field, pos_));
    const auto value = Load<std::int32_t>(data_ + pos_);
    pos_ += 4;
    return value;
  }

  // A length field: not negative and not beyond the bytes that remain.
  std::size_t ReadLength(std::string_view block, std::string_view field) {
    // Kept from before the read, so that the message points at the length field itself and not at
    // the byte after it.
    const std::size_t at = pos_;
    const std::int32_t value = ReadInt32(field);
    // The sign is tested first, because a negative value cast to size_t would become a huge
    // number. Remaining() no longer includes the field's own 4 bytes: a length of 10 with 9 bytes
    // after it fails.
    if (value < 0 || static_cast<std::size_t>(value) > Remaining()) {
      Fail(fmt::format("{}{} {} at byte {} does not fit the {} bytes that remain", block, field, value, at, Remaining()));
    }
    return static_cast<std::size_t>(value);
  }

  void ReadBlock() {
    const std::size_t blockStart = pos_;
    const std::size_t nameLength = ReadLength({}, "name length");
    // A view into the file's bytes, not a copy; AddTable copies it into the table's name.
    const std::string_view name(reinterpret_cast<const char*>(data_ + pos_), nameLength);
    pos_ += nameLength;
    const std::size_t countAt = pos_;
    const std::int32_t count = ReadInt32("column count");
    std::vector<FieldOffRetInfo> columns;
    if (count >= 1) {
      // Dividing the remaining bytes avoids a product that might overflow, and the test comes
      // before the resize, so a wild count allocates nothing. With 40 bytes left, 40 / 16 = 2
      // descriptors fit and a count of 3 is refused.
      if (static_cast<std::size_t>(count) > Remaining() / kDescriptorSize) {
        Fail(fmt::format("{}: {} column descriptors at byte {} do not fit the {} bytes that remain", name, count, countAt,
                         Remaining()));
      }
      columns.resize(static_cast<std::size_t>(count));
      for (FieldOffRetInfo& column : columns) {
        column.start = Load<std::int32_t>(data_ + pos_);
        column.length = Load<std::int32_t>(data_ + pos_ + 4);
        column.ret_t = Load<std::int32_t>(data_ + pos_ + 8);
        column.metaId = Load<std::int32_t>(data_ + pos_ + 12);
        pos_ += kDescriptorSize;
      }
    }
    const std::size_t dataSize = ReadLength(name, ": data size");
    const std::byte* blockData = data_ + pos_;
    // The cursor passes the data before the block is interpreted, so AddPool can skip a block
    // simply by returning.
    pos_ += dataSize;
    // A zero or negative column count marks a pool block.
    if (count >= 1) {
      AddTable(name, std::move(columns), blockData, dataSize, blockStart);
    } else {
      AddPool(name, blockData, dataSize, blockStart);
    }
  }

  void AddTable(std::string_view name, std::vector<FieldOffRetInfo> columns, const std::byte* rows, std::size_t dataSize,
                std::size_t blockStart) {
    // The row size is the end of the last descriptor's column: start 12 and length 6 give rows of
    // 18 bytes. The sum is made in 64 bits because two large int32 values could overflow.
    const FieldOffRetInfo& last = columns.back();
    const std::int64_t rowSize = static_cast<std::int64_t>(last.start) + last.length;
    if (last.start < 0 || last.length < 0 || rowSize > std::numeric_limits<std::int32_t>::max()) {
      Fail(fmt::format("table \"{}\" at byte {}: row size {} + {} is not valid", name, blockStart, last.start, last.length));
    }
    LoadedTable table;
    table.name = name;
    table.rows = rows;
    table.dataSize = dataSize;
    table.rowSize = static_cast<int>(rowSize);
    // A row size of 0 would divide by zero, so such a table gets no rows. Otherwise the division
    // rounds down: 40 bytes of 18-byte rows give 2 rows, and the last 4 bytes belong to none.
    table.rowCount = rowSize == 0 ? 0 : static_cast<int>(static_cast<std::int64_t>(dataSize) / rowSize);
    table.group = group_;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const FieldOffRetInfo& d = columns[c];
      // Without rows there is no cell to read, so a column may then reach past the row size;
      // negative fields are refused even so.
      const bool fits = table.rowCount == 0 || static_cast<std::int64_t>(d.start) + d.length <= rowSize;
      if (d.start < 0 || d.length < 0 || !fits) {
        Fail(fmt::format("table \"{}\" at byte {}: column {} (start {}, length {}) does not lie in its row of {} bytes", name,
                         blockStart, c, d.start, d.length, rowSize));
      }
    }
    table.columns = std::move(columns);
    // Both calls read table.columns, so they must come after the move above. They also rely on the
    // column checks: a cell read by CheckNumberColumns lies inside its row.
    BuildIdMap(table, blockStart);
    CheckNumberColumns(table);
    tables.push_back(std::move(table));
  }

  // The columns that the readers of a known table read as numbers hold number
  // cells, and their floats are numbers the game can compute with.
  void CheckNumberColumns(const LoadedTable& table) const {
    // The schema tells which columns are numbers, so a table without one is accepted unchecked.
    const TableSchema* schema = FindKnownTable(table.name);
    if (!schema) return;
    for (const ColumnSchema& column : schema->columns) {
      if (!IsNumberKind(column.kind) || !IsKindFixed(column)) continue;
      const int c = ColumnOf(table, schema->MetaId(column));
      // A column that the schema knows but the file does not carry is no error here.
      if (c < 0) continue;
      const FieldOffRetInfo& d = table.columns[static_cast<std::size_t>(c)];
      // Tested even for a table without rows, and before the loop, which reads all 6 bytes of each
      // cell.
      if (d.length != kNumberCellSize) {
        Fail(fmt::format("table \"{}\", column \"{}\": its cells are {} bytes, not {}-byte numbers", table.name,
                         column.name, d.length, kNumberCellSize));
      }
      for (int row = 0; row < table.rowCount; ++row) {
        // The row is widened before the multiplication, so a large offset does not overflow int.
        const std::byte* cell = table.rows + static_cast<std::ptrdiff_t>(row) * table.rowSize + d.start;
        // Cells with another tag are not read as floats, so their value bits are left unjudged.
        if (Load<std::uint16_t>(cell) != kFloatTag) continue;
        const float value = Load<float>(cell + 2);
        if (IsUsableNumber(value)) continue;
        Fail(fmt::format("table \"{}\", row {}{}, column \"{}\": {} is not {}", table.name, row, RowIdText(table, row),
                         column.name, value, kUsableNumber));
      }
    }
  }

  // " (id N)" for a table keyed by number cells, "" for one keyed by text.
  static std::string RowIdText(const LoadedTable& table, int row) {
    // Column 0 serves as the id column, as in BuildIdMap.
    const FieldOffRetInfo& id = table.columns.front();
    if (id.length != kNumberCellSize) return {};
    return fmt::format(" (id {})", Load<std::int32_t>(table.rows + static_cast<std::ptrdiff_t>(row) * table.rowSize + id.start + 2));
  }

  // Every table's id map is built from the int32 at bytes 2 to 5 of each row's
  // cell in column 0 (the value of a number cell, whatever its tag); the first
  // row with an id wins.
  void BuildIdMap(LoadedTable& table, std::size_t blockStart) {
    table.ids.Reset(static_cast<std::size_t>(table.rowCount));
    if (table.rowCount == 0) return;
    // For start 0, 18-byte rows and 2 rows, idAt is 2 and the last id ends at 18 + 2 + 4 = 24,
    // which must not exceed the data size. The column check does not cover this, as column 0 may
    // be shorter than the 6 bytes needed. Testing the last row is enough, because the earlier ones
    // end sooner.
    const std::int64_t idAt = static_cast<std::int64_t>(table.columns[0].start) + 2;
    const std::int64_t lastEnd = static_cast<std::int64_t>(table.rowCount - 1) * table.rowSize + idAt + 4;
    if (lastEnd > static_cast<std::int64_t>(table.dataSize)) {
      Fail(fmt::format("table \"{}\" at byte {}: the id cell of row {} runs past its {} bytes", table.name, blockStart,
                       table.rowCount - 1, table.dataSize));
    }
    const std::byte* at = table.rows + idAt;
    for (int row = 0; row < table.rowCount; ++row, at += table.rowSize) table.ids.Insert(Load<std::int32_t>(at), row);
  }

  void AddPool(std::string_view name, const std::byte* data, std::size_t size, std::size_t blockStart) {
    // The index found in kPools is also the PoolKind that the switch below uses.
    std::size_t kind = 0;
    while (kind < kPools.size() && kPools[kind].name != name) ++kind;
    if (kind == kPools.size()) {
      Warn(fmt::format("skipped block \"{}\" at byte {}: not a pool this client knows", name, blockStart));
      return;
    }
    // The first pool of a kind is kept, so a repeated block cannot replace entries already read.
    if (seen_[kind]) {
      Warn(fmt::format("skipped a second \"{}\" pool at byte {}", name, blockStart));
      return;
    }
    seen_[kind] = true;
    const std::size_t recordSize = kPools[kind].recordSize;
    if (size % recordSize != 0) {
      Warn(fmt::format("skipped pool \"{}\" at byte {}: {} bytes is not a whole number of {}-byte records", name, blockStart,
                       size, recordSize));
      return;
    }
    const std::size_t count = size / recordSize;
    switch (static_cast<PoolKind>(kind)) {
      case PoolKind::Float:
        pools.floats.resize(count);
        // Loaded one by one, since the block may start at an unaligned byte and the host may not
        // be little-endian. Parse checks the values once all blocks are read.
        for (std::size_t k = 0; k < count; ++k) pools.floats[k] = Load<float>(data + 4 * k);
        break;
      case PoolKind::PolyValue:
        pools.polyValues.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
          pools.polyValues[k] = QXPolyValue{Load<std::int32_t>(data + 8 * k), Load<std::int32_t>(data + 8 * k + 4)};
        }
        break;
      case PoolKind::Array1D:
        pools.arrays1d.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
          pools.arrays1d[k] = QXPolyArray{Load<std::uint16_t>(data + 4 * k), Load<std::uint16_t>(data + 4 * k + 2)};
        }
        break;
      case PoolKind::KVPair:
        pools.kvPairs.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
          // A stored key start of 0x00010005 becomes 5, while the two fields of the value keep all
          // 32 bits.
          const std::byte* at = data + 16 * k;
          // Only the low 16 bits of the key's start and length count.
          pools.kvPairs[k] = QXPolyKVPair{
              QXString{static_cast<int>(Load<std::uint32_t>(at) & 0xFFFFu), static_cast<int>(Load<std::uint32_t>(at + 4) & 0xFFFFu)},
              QXPolyValue{Load<std::int32_t>(at + 8), Load<std::int32_t>(at + 12)}};
        }
        break;
      case PoolKind::Text:
        // Decoded to UTF-16 because text references count code units, not bytes.
        pools.text = DecodeUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
        break;
      // Not reached, since kind is below kPools.size(); it makes the switch name every enumerator.
      case PoolKind::Count:
        break;
    }
  }

  void Warn(std::string_view what) const { zarn::engine::Log::Warning("table file \"{}\": {}", fileName_, what); }

  // Not owned: the caller must keep the bytes alive while parsing, and for as long as the tables'
  // row pointers are used.
  const std::byte* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::string_view fileName_;
  // The index that this file's pools will have in the store's groups; each table records it to
  // find its texts later.
  int group_;
  std::array<bool, kPools.size()> seen_{};
};

// The string ids of one table: the text of each row's string cell in its id
// column, to the row. With `settingValue` (the position of global_setting's
// `value` column, -1 when it has none) the ids also go to the store's
// global-setting map, where the first row of an id wins.
void MapStringIds(TableStore& store, int tableIndex, const TableSchema& schema, std::optional<int> settingValue) {
  LoadedTable& table = store.tables[static_cast<std::size_t>(tableIndex)];
  const TablePools& pools = store.groups[static_cast<std::size_t>(table.group)];
  const int idColumn = ColumnOf(table, schema.IdMetaId());
  // Does not return: it throws with the file and the table named, so the code after a call can
  // rely on the condition tested.
  const auto fail = [&](std::string_view what) {
    throw TableLoadError(fmt::format("table file \"{}\": table {}: {}", store.fileNames[static_cast<std::size_t>(table.group)],
                                     table.name, what));
  };
  // A table without rows may lack the column, because the loop below then never uses the index -1.
  if (idColumn < 0 && table.rowCount > 0) fail(fmt::format("no column carries its id (meta id {})", schema.IdMetaId()));
  // Filled apart from the table, which receives the map only when all rows have been read.
  StringIdMap ids;
  ids.reserve(static_cast<std::size_t>(table.rowCount));
  if (settingValue) store.globalSettingIds.reserve(static_cast<std::size_t>(table.rowCount));
  for (int row = 0; row < table.rowCount; ++row) {
    std::string id;
    try {
      // A string cell is 8 bytes: the start of the text at offset 0 and its length at offset 4,
      // both in code units of the pool text.
      const std::byte* cell = table.Cell(row, idColumn, 8);
      id = EncodeUtf16ToUtf8(pools.Text(Load<std::int32_t>(cell), Load<std::int32_t>(cell + 4)));
    } catch (const TableError& e) {
      // Turns a read error into a load error that names the row.
      fail(fmt::format("the string id of row {} cannot be read: {}", row, e.what()));
    }
    // Must come before the next line, which moves the id away; this call copies it.
    if (settingValue) store.globalSettingIds.try_emplace(id, GlobalSettingRow{tableIndex, row, *settingValue});
    // When the id is already there, `at` is the earlier entry, so the message can name both rows.
    const auto [at, added] = ids.try_emplace(std::move(id), row);
    if (!added) fail(fmt::format("the string id \"{}\" occurs in rows {} and {}", at->first, at->second, row));
  }
  table.stringIds = std::move(ids);
}

int LastTableNamed(const TableStore& store, std::string_view name) {
  // The condition tests t and then lowers it, so the body sees size - 1 down to 0 and an empty
  // store ends at once without the unsigned index wrapping. Searching from the back lets a table
  // loaded later take the place of an earlier one of the same name.
  for (std::size_t t = store.tables.size(); t-- > 0;) {
    if (store.tables[t].name == name) return static_cast<int>(t);
  }
  return -1;
}

}  // namespace

void AppendTableFile(TableStore& store, std::unique_ptr<std::byte[]> bytes, std::size_t size, std::string_view fileName) {
  // The group number is the current count of groups, which is the index that the push_back below
  // gives to this file's pools. With 2 groups loaded, the new tables get group 2.
  FileParser parser(bytes.get(), size, fileName, static_cast<int>(store.groups.size()));
  parser.Parse();
  // Moving the unique_ptr hands over ownership without moving the bytes, so the row pointers taken
  // during parsing stay valid.
  store.files.push_back(std::move(bytes));
  store.fileNames.emplace_back(fileName);
  store.groups.push_back(std::move(parser.pools));
  for (LoadedTable& table : parser.tables) store.tables.push_back(std::move(table));
}

void BuildStringIds(TableStore& store) {
  // Starts empty, so a repeated call keeps no rows from an earlier one; without a global_setting
  // table the map stays empty.
  store.globalSettingIds.clear();
  if (const TableSchema* schema = FindKnownTable("global_setting")) {
    const int t = LastTableNamed(store, schema->name);
    if (t >= 0) {
      const auto value = std::find_if(schema->columns.begin(), schema->columns.end(),
                                      [](const ColumnSchema& column) { return column.name == "value"; });
      const int valueColumn =
          value == schema->columns.end() ? -1 : ColumnOf(store.tables[static_cast<std::size_t>(t)], schema->MetaId(*value));
      // The column is passed as an int even when it is -1, so the optional holds a value and the
      // global-setting map is filled.
      MapStringIds(store, t, *schema, valueColumn);
    }
  }
  if (const TableSchema* schema = FindKnownTable("panel")) {
    const int t = LastTableNamed(store, schema->name);
    // nullopt keeps panel ids out of the global-setting map; they go only to the table's own
    // stringIds.
    if (t >= 0) MapStringIds(store, t, *schema, std::nullopt);
  }
}
