#pragma once
// The column maps: one class per known table, named after the table in
// PascalCase with the ending IndexMapper ("item_base" -> ItemBaseIndexMapper).
// Each holds one static int per column, `id` first and then the columns in
// declaration order, named like the columns. A field starts as the column's
// meta id (T * 100000 + 1 for `id`, T * 100000 + 1000 + k for column k of
// table number T) and a load rewrites it to the column's position in the loaded
// table; a column that the loaded table does not carry keeps its meta id.
//
// The meta ids themselves live in the table schema (TableSchema.h), not in
// these fields, so every load resolves the positions afresh.
#include "config/FieldOffRetInfo.h"

#include <span>

#define ZARN_TABLE(name, Pascal, number)                                        \
  class Pascal##IndexMapper {                                                   \
    static constexpr int kNumber = number;                                      \
                                                                                \
   public:                                                                      \
    Pascal##IndexMapper() = default;                                            \
    /* Resolves the fields from a table's descriptors; the handle is left. */   \
    static void Init(std::span<const FieldOffRetInfo> descriptors) noexcept;    \
    static inline int id = kNumber * 100000 + 1;
#define ZARN_COLUMN(name, k, kind) static inline int name = kNumber * 100000 + 1000 + (k);
#define ZARN_TABLE_END() };
#include "config/TableSchema.def"
