/*
 * Builds the bytes of a table file in memory: finished table blocks on one side, and shared pools
 * for text, floats, values, inner arrays and key-value pairs on the other. The methods that add to
 * a pool mostly return a reference, which the caller encodes with the cell helpers and joins into
 * the rows given to AddTable(). Pool entries therefore come before the cells that point to them.
 * Bytes() puts the pools after the tables, and Save() writes the result to disk.
 */
#include "TableFileWriter.h"

#include "config/Utf16Text.h"

#include <bit>
#include <fstream>
#include <stdexcept>

using namespace StaticConfigStructures;

// Writes the lowest byte first on any host: 258 becomes 02 01 00 00. The unsigned copy keeps the
// shifts free of sign bits, so -2 becomes FE FF FF FF.
void AppendInt32(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

void AppendUInt16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

namespace {

// The head of `added` new entries after `count`; both it and the length must
// fit 16 bits.
std::uint16_t Head(std::size_t count, std::size_t added, const char* pool) {
  // An empty list refers to no entry, so it gets head 0 and is accepted even when the pool is
  // full.
  if (added == 0) return 0;
  // The last index may be 65535: with 65530 entries, 6 more fit and 7 throw. As at least one is
  // added here, count itself is at most 65535 and the cast below loses nothing.
  if (added > 0xFFFF || count + added > 0x10000) {
    throw std::length_error(std::string("the ") + pool + " pool would grow past 65535 entries");
  }
  return static_cast<std::uint16_t>(count);
}

// The layout is name length, name, column count, 16 bytes per descriptor, data length, data, with
// both lengths in bytes. The count is separate from the descriptors because AddBlock() writes a
// count with none following.
void AppendBlock(std::string& out, std::string_view name, int columnCount, std::span<const FieldOffRetInfo> columns,
                 std::string_view data) {
  AppendInt32(out, static_cast<std::int32_t>(name.size()));
  out += name;
  AppendInt32(out, columnCount);
  for (const FieldOffRetInfo& c : columns) {
    AppendInt32(out, c.start);
    AppendInt32(out, c.length);
    AppendInt32(out, c.ret_t);
    AppendInt32(out, c.metaId);
  }
  AppendInt32(out, static_cast<std::int32_t>(data.size()));
  out += data;
}

}  // namespace

// Equal texts share one entry. Index and length count UTF-16 units although the pool holds UTF-8:
// after "é", which takes two bytes, the next text starts at index 1.
TableFileWriter::QXString TableFileWriter::AddText(std::string_view utf8) {
  if (const auto it = texts_.find(utf8); it != texts_.end()) return it->second;
  const QXString text{static_cast<int>(textUnits_), static_cast<int>(Utf16Length(utf8))};
  text_ += utf8;
  textUnits_ += static_cast<std::size_t>(text.length);
  texts_.emplace(std::string(utf8), text);
  return text;
}

void TableFileWriter::AddRawText(std::string_view bytes) {
  text_ += bytes;
  // The whole pool is decoded again because raw bytes may complete a sequence begun earlier, so
  // counts of the separate pieces need not add up.
  textUnits_ = DecodeUtf8ToUtf16(text_).size();
  texts_.clear();  // the decoded offsets of earlier texts may have moved
}

// Stores the exact bits and returns the entry's index, not a byte offset. Equal values are not
// shared.
int TableFileWriter::AddFloat(float value) {
  AppendInt32(floats_, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
  return static_cast<int>(floatCount_++);
}

TableFileWriter::QXPolyArray TableFileWriter::AddPolyValues(std::span<const QXPolyValue> values) {
  // Head() runs before anything is appended, so a full pool throws with its contents unchanged.
  const QXPolyArray array{Head(polyCount_, values.size(), "polyvalue"), static_cast<std::uint16_t>(values.size())};
  for (const QXPolyValue& v : values) {
    AppendInt32(polyValues_, v.t);
    AppendInt32(polyValues_, v.i);
  }
  polyCount_ += values.size();
  return array;
}

// The rows are references from AddPolyValues(), so the inner arrays must be added first. The
// result counts rows, not values: two rows of three values give length 2.
TableFileWriter::QXPolyArray2D TableFileWriter::AddRows(std::span<const QXPolyArray> rows) {
  const QXPolyArray2D array{Head(rowCount_, rows.size(), "array1d"), static_cast<std::uint16_t>(rows.size())};
  for (const QXPolyArray& row : rows) {
    AppendUInt16(arrays1d_, row.headIndex);
    AppendUInt16(arrays1d_, row.length);
  }
  rowCount_ += rows.size();
  return array;
}

TableFileWriter::QXPolyObject TableFileWriter::AddEntries(std::span<const QXPolyKVPair> entries) {
  const QXPolyObject object{Head(kvCount_, entries.size(), "kvpair"), static_cast<std::uint16_t>(entries.size())};
  for (const QXPolyKVPair& e : entries) {
    // Both key fields are written as 32 bits but must fit 16. Keys are best added to the text pool
    // early, since the index grows with all the text before them.
    if (e.key.index < 0 || e.key.index > 0xFFFF || e.key.length < 0 || e.key.length > 0xFFFF) {
      throw std::length_error("an object key must lie in the first 65536 code units of the text pool");
    }
    AppendInt32(kvPairs_, e.key.index);
    AppendInt32(kvPairs_, e.key.length);
    AppendInt32(kvPairs_, e.value.t);
    AppendInt32(kvPairs_, e.value.i);
  }
  kvCount_ += entries.size();
  return object;
}

void TableFileWriter::AddTable(std::string_view name, std::span<const FieldOffRetInfo> columns, std::string_view rows) {
  if (columns.empty()) throw std::invalid_argument("a table needs at least one column");
  AppendBlock(blocks_, name, static_cast<int>(columns.size()), columns, rows);
}

void TableFileWriter::AddBlock(std::string_view name, int columnCount, std::string_view data) {
  AppendBlock(blocks_, name, columnCount, {}, data);
}

// Works on a copy of the blocks, so it can be called again after more tables are added. Empty
// pools are written too, as blocks with no data.
std::string TableFileWriter::Bytes() const {
  std::string out = blocks_;
  AppendBlock(out, "float", 0, {}, floats_);
  AppendBlock(out, "polyvalue", 0, {}, polyValues_);
  AppendBlock(out, "array1d", 0, {}, arrays1d_);
  AppendBlock(out, "kvpair", 0, {}, kvPairs_);
  AppendBlock(out, "text", 0, {}, text_);
  return out;
}

void TableFileWriter::Save(const std::string& path) const {
  const std::string bytes = Bytes();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check after it also catches a write that fails only at that
  // point.
  out.close();
  if (!out) throw std::runtime_error("cannot write \"" + path + "\"");
}

std::string TableFileWriter::NumberCell(std::uint16_t tag, std::int32_t value) {
  std::string cell;
  AppendUInt16(cell, tag);
  AppendInt32(cell, value);
  return cell;
}

// Tag 2 marks the 32 bits as a float: 1.0f gives 02 00 00 00 80 3F.
std::string TableFileWriter::FloatCell(float value) {
  return NumberCell(2, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
}

std::string TableFileWriter::StringCell(QXString text) {
  std::string cell;
  AppendInt32(cell, text.index);
  AppendInt32(cell, text.length);
  return cell;
}

// Takes the two halves separately, so it serves arrays, 2D arrays and objects alike.
std::string TableFileWriter::ReferenceCell(std::uint16_t headIndex, std::uint16_t length) {
  std::string cell;
  AppendUInt16(cell, headIndex);
  AppendUInt16(cell, length);
  return cell;
}
