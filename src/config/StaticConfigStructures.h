#pragma once
// The reference records through which table cells point into the pools of
// their table file: texts, poly values, arrays, rows of two-dimensional arrays
// and key/value entries. Plain values; every field is public.
#include <cstdint>

namespace StaticConfigStructures {

// A text of the text pool: `length` UTF-16 code units from code unit `index`.
struct QXString {
  int index = 0;
  int length = 0;
  friend bool operator==(const QXString&, const QXString&) = default;
};

// One value of an array or object. t == -2: the integer i; t == -1: entry i of
// the float pool; t >= 0: the text of i code units from code unit t; any other
// t: no value.
struct QXPolyValue {
  int t = 0;
  int i = 0;
  friend bool operator==(const QXPolyValue&, const QXPolyValue&) = default;
};

inline constexpr int kPolyInt = -2;
inline constexpr int kPolyFloat = -1;

// `length` poly values from entry `headIndex` of the "polyvalue" pool.
struct QXPolyArray {
  std::uint16_t headIndex = 0;
  std::uint16_t length = 0;
  friend bool operator==(const QXPolyArray&, const QXPolyArray&) = default;
};

// `length` rows from entry `headIndex` of the "array1d" pool; each row is a
// QXPolyArray.
struct QXPolyArray2D {
  std::uint16_t headIndex = 0;
  std::uint16_t length = 0;
  friend bool operator==(const QXPolyArray2D&, const QXPolyArray2D&) = default;
};

// `length` entries from entry `headIndex` of the "kvpair" pool.
struct QXPolyObject {
  std::uint16_t headIndex = 0;
  std::uint16_t length = 0;
  friend bool operator==(const QXPolyObject&, const QXPolyObject&) = default;
};

// One object entry: a text key and a poly value.
struct QXPolyKVPair {
  QXString key;
  QXPolyValue value;
  friend bool operator==(const QXPolyKVPair&, const QXPolyKVPair&) = default;
};

}  // namespace StaticConfigStructures
