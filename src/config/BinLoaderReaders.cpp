// The cell and pool readers of BinLoader.
#include "config/BinLoader.h"

#include "config/FloatText.h"
#include "config/LittleEndian.h"
#include "config/TableStore.h"
#include "config/Utf16Text.h"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>
#include <unordered_set>

using namespace StaticConfigStructures;
using little_endian::Load;

namespace {

// Cell widths in bytes: a number is a two-byte tag and a four-byte value, a string two four-byte
// integers, a reference two two-byte integers. They are passed to Cell as the width about to be
// decoded, so they must match the offsets used by the decoders below.
constexpr int kNumberCell = 6;
constexpr int kStringCell = 8;
constexpr int kReferenceCell = 4;
constexpr std::uint16_t kTagInt = 1;
constexpr std::uint16_t kTagFloat = 2;

// Turns the negative result for an absent id into an exception, so the readers by id do not pass
// -1 on as a row.
int RowOfId(const LoadedTable& table, int id) {
  const int row = table.ids.Find(id);
  if (row < 0) throw TableKeyNotFound(fmt::format("table {} has no id {}", table.name, id));
  return row;
}

// Skips the tag without looking at it, so the column must be known to hold integers; a cell tagged
// as float would give its bit pattern.
int IntOf(const std::byte* cell) noexcept { return Load<std::int32_t>(cell + 2); }

// The tag decides how the four value bytes are read: tag 1 with the integer 7 gives 7.0, tag 2
// takes the bytes as a float. Other tags give 0 rather than an error, so a caller cannot tell such
// a cell from a stored zero.
float FloatOf(const std::byte* cell) noexcept {
  switch (Load<std::uint16_t>(cell)) {
    case kTagInt: return static_cast<float>(Load<std::int32_t>(cell + 2));
    case kTagFloat: return Load<float>(cell + 2);
    default: return 0.0f;
  }
}

double DoubleOf(const std::byte* cell) noexcept {
  switch (Load<std::uint16_t>(cell)) {
    case kTagInt: return static_cast<double>(Load<std::int32_t>(cell + 2));
    // Goes through FloatToDouble7 instead of a plain cast, so a double read from a cell need not
    // equal the widened result of GetFloatField.
    case kTagFloat: return FloatToDouble7(Load<float>(cell + 2));
    default: return 0.0;
  }
}

// The first integer is the text's start in the text pool and the second its length. Nothing is
// looked up here; the range is resolved when GetString is called with the same table.
QXString StringOf(const std::byte* cell) noexcept { return QXString{Load<std::int32_t>(cell), Load<std::int32_t>(cell + 4)}; }

// Both reference halves are unsigned 16-bit values, head first, so a cell can address heads and
// lengths up to 65535. The result means nothing without its table, whose pools it points into.
template <class Reference>
Reference ReferenceOf(const std::byte* cell) noexcept {
  return Reference{Load<std::uint16_t>(cell), Load<std::uint16_t>(cell + 2)};
}

// The `length` entries from `head` of a pool; a reference of length 0 is empty
// whatever its head holds.
template <class T>
std::span<const T> PoolRange(const std::vector<T>& pool, std::string_view poolName, std::size_t head, std::size_t length) {
  // Must precede the range check: the message there computes head + length - 1, and an empty
  // reference may carry a head beyond the pool.
  if (length == 0) return {};
  // The end is exclusive. Head 5 with length 3 fits a pool of 8, as entries 5 to 7; in a pool of 7
  // it throws. The returned span points into the pool itself and copies nothing.
  if (head + length > pool.size()) {
    throw TableOutOfRange(fmt::format("entries {} to {} outside the {} pool of {}", head, head + length - 1, poolName, pool.size()));
  }
  return std::span<const T>(pool).subspan(head, length);
}

std::string TextOf(const TablePools& pools, int start, int length) { return EncodeUtf16ToUtf8(pools.Text(start, length)); }

// The entries of an object, each key once.
template <class V, class Convert>
TableObject<V> ReadObject(const TablePools& pools, QXPolyObject object, Convert convert) {
  const auto pairs = PoolRange(pools.kvPairs, "kvpair", object.headIndex, object.length);
  std::vector<typename TableObject<V>::Entry> entries;
  entries.reserve(pairs.size());
  for (const QXPolyKVPair& pair : pairs) entries.emplace_back(TextOf(pools, pair.key.index, pair.key.length), convert(pair.value));
  // The set holds views into the strings in entries, so it may be filled only once that vector is
  // complete: a reallocation while adding entries could move short strings and leave the views
  // dangling.
  std::unordered_set<std::string_view> keys;
  keys.reserve(entries.size());
  for (const auto& entry : entries) {
    // insert reports false when the key is already there. The object is then refused whole, rather
    // than letting the first or last value win.
    if (!keys.insert(entry.first).second) throw TableDuplicateKey(fmt::format("the object key \"{}\" occurs twice", entry.first));
  }
  return TableObject<V>(std::move(entries));
}

}  // namespace

// ---- Cell readers

int BinLoader::GetIntField(int tableIndex, int itemIndex, int field) const {
  return IntOf(store_->Table(tableIndex).Cell(itemIndex, field, kNumberCell));
}
float BinLoader::GetFloatField(int tableIndex, int itemIndex, int field) const {
  return FloatOf(store_->Table(tableIndex).Cell(itemIndex, field, kNumberCell));
}
double BinLoader::GetDoubleField(int tableIndex, int itemIndex, int field) const {
  return DoubleOf(store_->Table(tableIndex).Cell(itemIndex, field, kNumberCell));
}
QXString BinLoader::GetQXStringField(int tableIndex, int itemIndex, int field) const {
  return StringOf(store_->Table(tableIndex).Cell(itemIndex, field, kStringCell));
}
QXPolyArray BinLoader::GetQXPolyArrayField(int tableIndex, int itemIndex, int field) const {
  return ReferenceOf<QXPolyArray>(store_->Table(tableIndex).Cell(itemIndex, field, kReferenceCell));
}
QXPolyArray2D BinLoader::GetQXPolyArray2DField(int tableIndex, int itemIndex, int field) const {
  return ReferenceOf<QXPolyArray2D>(store_->Table(tableIndex).Cell(itemIndex, field, kReferenceCell));
}
QXPolyObject BinLoader::GetQXPolyObjectField(int tableIndex, int itemIndex, int field) const {
  return ReferenceOf<QXPolyObject>(store_->Table(tableIndex).Cell(itemIndex, field, kReferenceCell));
}

// ---- Readers by id

namespace {
// Finds the table once and uses it for both the id lookup and the cell. The pointer leads into the
// store's row data, so it must be decoded before a load can replace that data; the callers do so
// at once.
const std::byte* CellOfId(const TableStore& store, int tableIndex, int id, int field, int width) {
  const LoadedTable& table = store.Table(tableIndex);
  return table.Cell(RowOfId(table, id), field, width);
}
}  // namespace

int BinLoader::GetIntFieldAsId(int tableIndex, int id, int field) const {
  return IntOf(CellOfId(*store_, tableIndex, id, field, kNumberCell));
}
float BinLoader::GetFloatFieldAsId(int tableIndex, int id, int field) const {
  return FloatOf(CellOfId(*store_, tableIndex, id, field, kNumberCell));
}
double BinLoader::GetDoubleFieldAsId(int tableIndex, int id, int field) const {
  return DoubleOf(CellOfId(*store_, tableIndex, id, field, kNumberCell));
}
QXString BinLoader::GetQXStringFieldAsId(int tableIndex, int id, int field) const {
  return StringOf(CellOfId(*store_, tableIndex, id, field, kStringCell));
}
QXPolyArray BinLoader::GetQXPolyArrayFieldAsId(int tableIndex, int id, int field) const {
  return ReferenceOf<QXPolyArray>(CellOfId(*store_, tableIndex, id, field, kReferenceCell));
}
QXPolyArray2D BinLoader::GetQXPolyArray2DFieldAsId(int tableIndex, int id, int field) const {
  return ReferenceOf<QXPolyArray2D>(CellOfId(*store_, tableIndex, id, field, kReferenceCell));
}
QXPolyObject BinLoader::GetQXPolyObjectFieldAsId(int tableIndex, int id, int field) const {
  return ReferenceOf<QXPolyObject>(CellOfId(*store_, tableIndex, id, field, kReferenceCell));
}

float BinLoader::GetGlobalSettingValueById(std::string_view id) const {
  const auto it = store_->globalSettingIds.find(id);
  if (it == store_->globalSettingIds.end()) throw TableKeyNotFound(fmt::format("global_setting has no string id \"{}\"", id));
  // The entry records its own table, row and value column, so this read does not depend on the
  // current handle of the settings table. It goes through GetFloatField, so the tag rules for
  // number cells apply here too.
  const GlobalSettingRow& at = it->second;
  return GetFloatField(at.table, at.row, at.valueColumn);
}

// ---- Pool readers

std::string BinLoader::GetString(QXString text, int tableIndex) const {
  return TextOf(store_->Pools(tableIndex), text.index, text.length);
}

std::vector<int> BinLoader::GetIntArray1D(QXPolyArray array, int tableIndex) const {
  const auto values = PoolRange(store_->Pools(tableIndex).polyValues, "polyvalue", array.headIndex, array.length);
  std::vector<int> result;
  result.reserve(values.size());
  // Takes i whatever the element's t says. For a text element i is the length and for a float
  // element it is a pool index, so use this only on arrays of integers.
  for (const QXPolyValue& v : values) result.push_back(v.i);
  return result;
}

std::vector<float> BinLoader::GetFloatArray1D(QXPolyArray array, int tableIndex) const {
  const TablePools& pools = store_->Pools(tableIndex);
  std::vector<float> result;
  for (const QXPolyValue& v : PoolRange(pools.polyValues, "polyvalue", array.headIndex, array.length)) {
    // Integers are stored in the element itself, while for other elements i is an index into the
    // float pool. The test is for kPolyInt, so an element of any other kind is treated as a float;
    // the object readers below test for kPolyFloat instead.
    result.push_back(v.t == kPolyInt ? static_cast<float>(v.i) : static_cast<float>(pools.Float(v.i)));
  }
  return result;
}

std::vector<double> BinLoader::GetDoubleArray1D(QXPolyArray array, int tableIndex) const {
  const TablePools& pools = store_->Pools(tableIndex);
  std::vector<double> result;
  for (const QXPolyValue& v : PoolRange(pools.polyValues, "polyvalue", array.headIndex, array.length)) {
    // Same choice as in GetFloatArray1D, but the pool's value is kept without narrowing it to
    // float.
    result.push_back(v.t == kPolyInt ? static_cast<double>(v.i) : pools.Float(v.i));
  }
  return result;
}

std::vector<std::optional<std::string>> BinLoader::GetStringArray1D(QXPolyArray array, int tableIndex) const {
  const TablePools& pools = store_->Pools(tableIndex);
  std::vector<std::optional<std::string>> result;
  for (const QXPolyValue& v : PoolRange(pools.polyValues, "polyvalue", array.headIndex, array.length)) {
    // The field t has two roles: zero or more is the start of a text whose length is i, negative
    // is a kind marker. With t = 12 and i = 5 the text covers units 12 to 16. Numbers are written
    // out as text, so a mixed array can be read as strings.
    if (v.t >= 0) {
      result.emplace_back(TextOf(pools, v.t, v.i));
    } else if (v.t == kPolyInt) {
      result.emplace_back(std::to_string(v.i));
    } else if (v.t == kPolyFloat) {
      result.emplace_back(DoubleText(pools.Float(v.i)));
    } else {
      result.emplace_back(std::nullopt);
    }
  }
  return result;
}

QXPolyArray BinLoader::GetPolyArray1D(QXPolyArray2D array, int offset, int tableIndex) const {
  const TablePools& pools = store_->Pools(tableIndex);
  // The cast turns a negative offset into a huge number, so this one test covers both ends: -1
  // becomes 4294967295 and gives an empty row.
  if (static_cast<unsigned>(offset) >= array.length) return QXPolyArray{};
  // With head 10 and length 3, offset 2 reads entry 12. The length of 1 makes PoolRange check just
  // that entry, so a bad array can still be read up to the row that leaves the pool. The result is
  // itself a reference into the same table's pools, for the one-dimensional readers.
  return PoolRange(pools.arrays1d, "array1d", std::size_t{array.headIndex} + static_cast<unsigned>(offset), 1)[0];
}

TableObject<int> BinLoader::GetIntObject(QXPolyObject object, int tableIndex) const {
  // A value that is not an integer becomes 0 and its key stays, so the object keeps its full set
  // of keys.
  return ReadObject<int>(store_->Pools(tableIndex), object, [](QXPolyValue v) { return v.t == kPolyInt ? v.i : 0; });
}

TableObject<float> BinLoader::GetFloatObject(QXPolyObject object, int tableIndex) const {
  const TablePools& pools = store_->Pools(tableIndex);
  return ReadObject<float>(pools, object, [&pools](QXPolyValue v) {
    // Only kPolyFloat goes to the float pool; for other kinds i itself is converted, which is
    // right for integers.
    return v.t == kPolyFloat ? static_cast<float>(pools.Float(v.i)) : static_cast<float>(v.i);
  });
}

TableObject<double> BinLoader::GetDoubleObject(QXPolyObject object, int tableIndex) const {
  const TablePools& pools = store_->Pools(tableIndex);
  return ReadObject<double>(pools, object,
                            [&pools](QXPolyValue v) { return v.t == kPolyFloat ? pools.Float(v.i) : static_cast<double>(v.i); });
}

TableObject<std::string> BinLoader::GetStringObject(QXPolyObject object, int tableIndex) const {
  const TablePools& pools = store_->Pools(tableIndex);
  // Unlike GetStringArray1D, numbers are not written out: a negative t, whether it marks a number
  // or no value, gives an empty string.
  return ReadObject<std::string>(pools, object,
                                 [&pools](QXPolyValue v) { return v.t < 0 ? std::string() : TextOf(pools, v.t, v.i); });
}
