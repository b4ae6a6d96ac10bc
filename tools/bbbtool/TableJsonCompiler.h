#pragma once
// Compiles a JSON description of tables into one table file.
//
//   {"tables": [{
//      "name": "panel",           the table's name as the file carries it
//      "number": 38,              table number T (optional for a known table)
//      "columns": [COLUMN, ...],  column 0 is the id column
//      "rows": [ROW, ...]}]}
//
// COLUMN: {"name": "path", "k": 2, "kind": "String"}, with
//   "k"       column number: meta id T * 100000 + 1000 + k (the id column:
//             T * 100000 + 1); a known table's columns default to their k
//   "metaId"  an explicit meta id instead (then "number" may be left out)
//   "kind"    a CellKind name (Int, Float, Double, String, IntArray1D, ...,
//             StringStringObject); known tables default to the kind the
//             readers read, the id column to Int (String for global_setting
//             and panel)
//   "ret_t"   the value-type code, by default the script kind of "kind"
//   A known table's column may be given by its name alone: "path".
// ROW: an array of values in column order, or an object of values by column
//   name; a missing value or null gives a cell of zero bytes.
// Values by kind:
//   Int: an integer (tag 1). Float, Double: an integer (tag 1, int32) or a
//     fraction (tag 2, float32). {"tag": N, "value": V}: tag N and V as it is
//     (an integer as int32, a fraction as float32), for any number kind.
//   String: a text. {"index": I, "length": L}: that reference.
//   ...Array1D: [POLY, ...]; ...Array2D: [[POLY, ...], ...];
//   ...Object: {"key": POLY, ...} or [["key", POLY], ...] (keys may repeat).
//     {"headIndex": H, "length": L}: that reference, for any of these.
// POLY: an integer (t -2), another number (float pool, t -1), a text (t >= 0),
//   null (t -3, no value) or {"t": T, "i": I} as given.
#include <string>
#include <string_view>

// The file's bytes. Throws std::runtime_error naming the table, row and column
// of what it cannot compile.
[[nodiscard]] std::string CompileTableFile(std::string_view jsonText);

// Compiles and writes the file.
void CompileTableFile(std::string_view jsonText, const std::string& outputPath);
