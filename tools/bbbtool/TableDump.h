#pragma once
// Prints loaded tables as JSON, one object a line.
//
// A known table's rows are keyed by column name and decoded in the kinds in
// which the readers read its columns; a column whose kind no reader fixes, and
// a column that the table's schema does not name (keyed "#" + its meta id), is
// decoded by its cell width: a number cell by its tag, a text cell as text, a
// reference cell as {"headIndex", "length"}. A table this client does not know
// is printed as a line with its descriptors, then its rows as raw cells in hex,
// keyed by column position. A cell that cannot be read gives {"error": ...}.
//
// Without a table name every table is printed, each after a line that names
// it; with one, only the tables of that name (and only an unknown table's
// descriptor line).
#include <iosfwd>
#include <optional>
#include <string>

class BinLoader;

struct DumpOptions {
  std::optional<std::string> table;  // only the tables of this name
  std::optional<std::string> id;     // only the row of this id (a string id where the table has them)
};

// Returns the number of rows printed.
int DumpTables(const BinLoader& loader, const DumpOptions& options, std::ostream& out);
