#pragma once
// Reads the blocks of one table file into a table store.
//
// A file is a sequence of blocks to its end: name length, name, column count n,
// n column descriptors when n >= 1 (a table block) or none (a pool block),
// data size, data. Every length is checked against the bytes that remain, and
// every descriptor against the row size, before anything is taken from the
// file. A pool block with an unknown name, a size that is not a whole number of
// records, or a kind that the file already carried is skipped by its data size
// with a warning. A file must carry each of the five pools ("float",
// "polyvalue", "array1d", "kvpair", "text"); one that lacks any is incomplete.
//
// Numbers are checked as well: a column that the readers of a known table read
// as a number must hold 6-byte number cells, and every float of those cells and
// of the "float" pool must be finite and leave the game room to multiply it (at
// most 3.4e+32 either way, a millionth of the float range). A file that breaks
// this is refused with the table, row and column, or the pool entry, named.
#include "config/TableStore.h"

#include <cstddef>
#include <memory>
#include <string_view>

// Appends the file's tables (with the next load indices and their id maps) and
// one pool group to the store, which takes the bytes. Throws TableLoadError,
// whose message names the file, and then leaves the store unchanged.
void AppendTableFile(TableStore& store, std::unique_ptr<std::byte[]> bytes, std::size_t size, std::string_view fileName);

// After every file is read: the string ids of `global_setting` and `panel`,
// from the last table of each name in the store (the store's global-setting
// map is built afresh). Throws TableLoadError for a string id that
// occurs twice in one of them, or an id cell that cannot be read.
void BuildStringIds(TableStore& store);
