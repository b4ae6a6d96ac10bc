#pragma once
// The configuration tables as the scripts see them. RegisterTableScriptAccess
// binds, into the scripts' globals:
//
//   BinLoader         the table store (BinLoader.Instance, BinLoader.New()),
//                     its lookups and cell readers as methods, its pool readers
//                     as static functions on the process-wide store, and three
//                     operations made for the scripts:
//                       store:LoadBinaryFileForLua(folder, function(tableIndex, name, columns) end)
//                         adds the folder's tables after those loaded and
//                         reports each before its handle and column map are set
//                       store:GetIdsByConfigTableIndex(tableIndex, idFieldIndex) -> { id, ... }
//                       store:GetStaticItemForLuaById(id, tableIndex, { kind, column, kind, column, ... })
//                         -> { value, ... }, one value per pair, each cell
//                            converted by its ReturnTypeForLua kind; an
//                            odd-length list, or an id the table lacks, is a
//                            logged error of the call naming the table and id
//   Configs           every table handle, read-write
//   ...IndexMapper    the column maps of the 89 tables the scripts read by
//                     column (the client, hero, map, instance, item and
//                     alliance tables listed in TableScriptAccess.cpp): their fields
//                     read-write, and Init; the other maps are not bound
//   FieldOffRetInfo, QXString, QXPolyValue, QXPolyArray, QXPolyArray2D,
//   QXPolyObject, QXPolyKVPair   value records: New() and every field
//   JsonLoader        GetInstance(), :GetConfigByName(name), ConvertJson(rows)
//   ZarnAux.GlobalSetting  GetInstance(), GetValueByName(name), the named
//                     accessors, InitBattleMod and the battle modifiers
//
// Errors of the readers (an unknown table index, a cell outside its table)
// reach the script as errors of the call.
struct lua_State;

// The kinds in which GetStaticItemForLuaById converts a cell; the scripts pass
// them as plain numbers.
enum class ReturnTypeForLua : int {
  Int = 0,                 // int
  Float = 1,               // float
  String = 2,              // string
  IntArray1D = 3,          // { int, ... }
  IntArray2D = 4,          // { { int, ... }, ... }
  StringIntObject = 5,     // { key = int, ... }
  FloatArray1D = 6,        // { float, ... }
  FloatArray2D = 7,        // { { float, ... }, ... }
  StringFloatObject = 8,   // { key = float, ... }
  StringArray1D = 9,       // { string, ... } (an element without a value is nil)
  StringArray2D = 10,      // { { string, ... }, ... }
  StringStringObject = 11, // { key = string, ... }
};

void RegisterTableScriptAccess(lua_State* L);
