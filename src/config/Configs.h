#pragma once
// The table handles: one per known table, named after the table in PascalCase
// ("item_base" -> ItemBase, "team_2p_instance" -> Team2pInstance). A load sets
// the handle of each table it finds to that table's load index; every other
// handle holds kInvalidHandle, so a read through it fails instead of reaching
// whichever table happens to have load index 0.
#include "config/TableSchema.h"

struct Configs {
  Configs() = delete;

#define ZARN_TABLE(name, Pascal, number) static inline int Pascal = kInvalidHandle;
#include "config/TableSchema.def"
};
