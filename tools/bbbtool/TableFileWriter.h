#pragma once
// Writes one table file: the table blocks (and any extra blocks) in the order
// added, then the five pools that the file's tables share, "float",
// "polyvalue", "array1d", "kvpair" and "text", each written even when empty.
// Pools come last, so a file cut short anywhere lacks at least one of them.
//
// The Add... operations append to a pool and return the reference that a cell
// stores. References into the array pools are 16-bit: a pool that would grow
// past 65535 entries throws std::length_error.
#include "config/FieldOffRetInfo.h"
#include "config/StaticConfigStructures.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TableFileWriter {
public:
  using QXString = StaticConfigStructures::QXString;
  using QXPolyValue = StaticConfigStructures::QXPolyValue;
  using QXPolyArray = StaticConfigStructures::QXPolyArray;
  using QXPolyArray2D = StaticConfigStructures::QXPolyArray2D;
  using QXPolyObject = StaticConfigStructures::QXPolyObject;
  using QXPolyKVPair = StaticConfigStructures::QXPolyKVPair;

  // A text of valid UTF-8; the same text added twice is stored once.
  QXString AddText(std::string_view utf8);
  // Bytes appended to the text pool as they are (malformed UTF-8 included).
  void AddRawText(std::string_view bytes);
  // Index of a new float pool entry.
  int AddFloat(float value);
  QXPolyArray AddPolyValues(std::span<const QXPolyValue> values);
  QXPolyArray2D AddRows(std::span<const QXPolyArray> rows);
  QXPolyObject AddEntries(std::span<const QXPolyKVPair> entries);

  // A table block: its descriptors and its row buffer.
  void AddTable(std::string_view name, std::span<const FieldOffRetInfo> columns, std::string_view rows);
  // Any block as given (a pool block has columnCount <= 0 and no descriptors).
  void AddBlock(std::string_view name, int columnCount, std::string_view data);

  [[nodiscard]] std::string Bytes() const;
  // Writes the file; throws std::runtime_error when it cannot.
  void Save(const std::string& path) const;

  // Cell bytes, for rows built by hand.
  [[nodiscard]] static std::string NumberCell(std::uint16_t tag, std::int32_t value);
  [[nodiscard]] static std::string FloatCell(float value);  // tag 2
  [[nodiscard]] static std::string IntCell(std::int32_t value) { return NumberCell(1, value); }
  [[nodiscard]] static std::string StringCell(QXString text);
  [[nodiscard]] static std::string ReferenceCell(std::uint16_t headIndex, std::uint16_t length);

private:
  std::string blocks_;
  std::string text_;            // UTF-8
  std::size_t textUnits_ = 0;   // its length in UTF-16 code units
  std::map<std::string, QXString, std::less<>> texts_;
  std::string floats_, polyValues_, arrays1d_, kvPairs_;
  std::size_t floatCount_ = 0, polyCount_ = 0, rowCount_ = 0, kvCount_ = 0;
};

// Little-endian appends.
void AppendInt32(std::string& out, std::int32_t value);
void AppendUInt16(std::string& out, std::uint16_t value);
