/*
 * Binds the table stores, their value records, the table handles, the column maps and the settings
 * to Lua. Many bindings name a C++ member directly; the free functions ahead of RegisterBinLoader
 * hold the operations made for scripts, and those that take the store as first parameter are bound
 * as its methods. Handles and column map fields are bound by the address of their static int, so
 * scripts and loads work on the same values. A script can thus take a table index from Configs and
 * a column position from a column map, and pass both to a cell reader.
 */
#include "config/TableScriptAccess.h"

#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/GlobalSetting.h"
#include "config/IndexMappers.h"
#include "config/JsonLoader.h"
#include "config/TableObjectBinding.h"
#include "config/TableSchema.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/Function.h"
#include "platform/script/ObjectArray.h"
#include "platform/script/ScriptJson.h"

#include <fmt/core.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using StaticConfigStructures::QXPolyArray;
using StaticConfigStructures::QXPolyArray2D;
using StaticConfigStructures::QXPolyKVPair;
using StaticConfigStructures::QXPolyObject;
using StaticConfigStructures::QXPolyValue;
using StaticConfigStructures::QXString;
using zarn::script::Any;
using zarn::script::Class;
using zarn::script::IntField;

namespace zarn::script {

// The stores the scripts reach through GetInstance live for the process; a
// store the scripts make with New is theirs (shared with the script object).
template <class T> struct ProcessWideObject {
  static constexpr bool kReference = true;
  // The check paired with the pointer answers true every time, which is right only for objects
  // that outlive the script state. A type whose objects can go away earlier needs a check of its
  // own and must not use this policy.
  static CheckedRef<T> MakeHandle(T* object) { return {object, [] { return true; }}; }
};
template <> struct ReferencePolicy<BinLoader> : ProcessWideObject<BinLoader> {};
template <> struct ReferencePolicy<JsonLoader> : ProcessWideObject<JsonLoader> {};
template <> struct ReferencePolicy<ZarnAux::GlobalSetting> : ProcessWideObject<ZarnAux::GlobalSetting> {};

}  // namespace zarn::script

namespace {

// Copies the descriptors into a vector, so the script receives records of its own and no view of
// the store's memory.
std::vector<FieldOffRetInfo> Descriptors(const BinLoader& store, int tableIndex) {
  const auto columns = store.GetFieldORInfo(tableIndex);
  return {columns.begin(), columns.end()};
}

// Every row of a two-dimensional cell, each read by `read` from its row reference.
template <class Read>
auto ReadRows(const BinLoader& store, int tableIndex, int row, int field, Read read) {
  // The cell yields just a reference to its rows. GetPolyArray1D then turns each row number into
  // that row's own reference, which `read` converts.
  const QXPolyArray2D rows = store.GetQXPolyArray2DField(tableIndex, row, field);
  // The element type is whatever `read` returns for a row: a reader that returns a list of ints
  // makes this a list of such lists. The call inside decltype is not executed.
  std::vector<decltype(read(QXPolyArray{}))> values;
  values.reserve(rows.length);
  for (int k = 0; k < rows.length; ++k) values.push_back(read(store.GetPolyArray1D(rows, k, tableIndex)));
  return values;
}

// One cell converted by kind; nil for a kind outside ReturnTypeForLua.
Any ConvertFieldData(const BinLoader& store, int kind, int tableIndex, int row, int field) {
  // Both are lambdas so that the cell is read as an array or an object only in the cases that call
  // them. Reading ahead of the switch would interpret the cell in a kind it may not have.
  const auto array = [&] { return store.GetQXPolyArrayField(tableIndex, row, field); };
  const auto object = [&] { return store.GetQXPolyObjectField(tableIndex, row, field); };
  // The kind is a plain number from the script. ReturnTypeForLua has int as its underlying type,
  // so the cast is defined for any int, and a number without a case leaves the switch for the nil
  // at the end.
  switch (static_cast<ReturnTypeForLua>(kind)) {
    case ReturnTypeForLua::Int: return store.GetIntField(tableIndex, row, field);
    case ReturnTypeForLua::Float: return store.GetFloatField(tableIndex, row, field);
    // Strings take two steps: the cell holds a QXString reference, and GetString fetches the text
    // it refers to. The table index goes along again because the reference alone does not say
    // which table it belongs to.
    case ReturnTypeForLua::String: return store.GetString(store.GetQXStringField(tableIndex, row, field), tableIndex);
    case ReturnTypeForLua::IntArray1D: return store.GetIntArray1D(array(), tableIndex);
    case ReturnTypeForLua::FloatArray1D: return store.GetFloatArray1D(array(), tableIndex);
    case ReturnTypeForLua::StringArray1D: return store.GetStringArray1D(array(), tableIndex);
    case ReturnTypeForLua::IntArray2D:
      // The lambda captures the store and table index, so ReadRows needs to hand over just the row
      // reference. The other two-dimensional kinds differ only in the list reader they call.
      return ReadRows(store, tableIndex, row, field, [&](QXPolyArray a) { return store.GetIntArray1D(a, tableIndex); });
    case ReturnTypeForLua::FloatArray2D:
      return ReadRows(store, tableIndex, row, field, [&](QXPolyArray a) { return store.GetFloatArray1D(a, tableIndex); });
    case ReturnTypeForLua::StringArray2D:
      return ReadRows(store, tableIndex, row, field, [&](QXPolyArray a) { return store.GetStringArray1D(a, tableIndex); });
    case ReturnTypeForLua::StringIntObject: return store.GetIntObject(object(), tableIndex);
    case ReturnTypeForLua::StringFloatObject: return store.GetFloatObject(object(), tableIndex);
    case ReturnTypeForLua::StringStringObject: return store.GetStringObject(object(), tableIndex);
  }
  return {};
}

// packageParams holds (kind, column) pairs. A list of odd length, and an id
// that the table does not hold (when a cell is asked for), are errors of the
// script's call, logged and raised before any cell is read.
std::vector<Any> GetStaticItemForLuaById(const BinLoader& store, int id, int tableIndex,
                                         const std::vector<int>& packageParams) {
  const auto fail = [&](const std::string& why) {
    // fail can run before the table index has been used, so it tests the range itself before
    // asking for the name. An odd-length list with table index -1 is therefore reported with the
    // name "not loaded".
    const bool loaded = tableIndex >= 0 && tableIndex < store.TableCount();
    const std::string message = fmt::format("GetStaticItemForLuaById(id {}, table {} \"{}\"): {}", id, tableIndex,
                                            loaded ? store.GetTableName(tableIndex) : "not loaded", why);
    zarn::engine::Log::Error("{}", message);
    // Leaves GetStaticItemForLuaById, so the code after each call of fail can rely on the
    // condition just tested.
    throw std::out_of_range(message);
  };
  // A list such as { 0, 2, 3 } has a kind without a column. Because this test comes first, the
  // loop below can read entry j + 1 without a bounds check.
  if (packageParams.size() % 2 != 0) {
    fail(fmt::format("{} parameters do not form (kind, column) pairs", packageParams.size()));
  }
  std::vector<Any> values;
  // An empty list returns before the id is looked up, so it gives an empty result even for an id
  // the table lacks.
  if (packageParams.empty()) return values;
  // Turns the id into a row number once; every pair is then read from that row. A negative result
  // means that the id was not found.
  const int row = store.GetIdIndex(tableIndex, id);
  if (row < 0) fail("the table has no row of that id");
  values.reserve(packageParams.size() / 2);
  // Steps over pairs: { 0, 2, 3, 5 } reads column 2 as Int, then column 5 as IntArray1D. One value
  // is appended per pair, nil included, so the n-th value belongs to the n-th pair. An error from
  // a cell reader ends the call without a partial result.
  for (std::size_t j = 0; j < packageParams.size(); j += 2)
    values.push_back(ConvertFieldData(store, packageParams[j], tableIndex, row, packageParams[j + 1]));
  return values;
}

// idFieldIndex is a column position, as found in a column map's id field once resolved. The result
// follows row order and keeps duplicates, so entry r of the vector belongs to row r.
std::vector<int> GetIdsByConfigTableIndex(const BinLoader& store, int tableIndex, int idFieldIndex) {
  const int rows = store.GetObjectCount(tableIndex);
  std::vector<int> ids;
  ids.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) ids.push_back(store.GetIntField(tableIndex, r, idFieldIndex));
  return ids;
}

// Adds the folder's tables to the store and reports each to the script, with
// its load index, name and descriptors (meta ids as the file has them), before
// its handle and column map are set. A script error in luaAction is logged and
// the load goes on.
void LoadBinaryFileForLua(BinLoader& store, const std::string& inputDirectory, const zarn::script::Function& luaAction) {
  // Stays empty when the script passes no function; the load below is then made without a report.
  BinLoader::TableCallback report;
  if (luaAction) {
    // luaAction is captured by reference, so this callback must not be kept beyond the call. The
    // name and the descriptors arrive as views and are copied into a string and a vector, which
    // the script may keep.
    report = [&luaAction](int t, std::string_view name, std::span<const FieldOffRetInfo> columns) {
      (void)luaAction.Call(t, std::string(name), std::vector<FieldOffRetInfo>(columns.begin(), columns.end()));
    };
  }
  store.AppendBinaryFile(inputDirectory, report);
}

void RegisterBinLoader(lua_State* L) {
  // The full pointer type settles which signature of Instance is bound: the one without arguments
  // that returns a reference to the store.
  BinLoader& (*instance)() = &BinLoader::Instance;
  // Methods work on the store they are called on, whereas the static functions go to
  // BinLoader::Instance(). A reference read from a store made with New must therefore not be given
  // to the static pool readers: they would look up its table index in the process-wide store.
  Class<BinLoader>(L, "", "BinLoader")
      .Constructor<>()
      .StaticProperty("Instance", instance)
      .Method("LoadBinaryFile", &BinLoader::LoadBinaryFile)
      .Method("LoadBinaryFileForLua", &LoadBinaryFileForLua)
      .Method("GetStructureSize", &BinLoader::GetStructureSize)
      .Method("GetStartBytePos", &BinLoader::GetStartBytePos)
      .Method("GetFieldORInfo", &Descriptors)
      .Method("GetObjectCount", &BinLoader::GetObjectCount)
      .StaticMethod("GetGroupIndex", [](int t) { return BinLoader::Instance().GetGroupIndex(t); })
      .Method("StringIdToIndex", &BinLoader::StringIdToIndex)
      .Method("GetGlobalSettingValueById", &BinLoader::GetGlobalSettingValueById)
      .Method("GetIdIndex", &BinLoader::GetIdIndex)
      .Method("IsIdExist", &BinLoader::IsIdExist)
      .Method("IsGlobalSettingsIdExist", &BinLoader::IsGlobalSettingsIdExist)
      .Method("GetIntField", &BinLoader::GetIntField)
      .Method("GetFloatField", &BinLoader::GetFloatField)
      .Method("GetDoubleField", &BinLoader::GetDoubleField)
      .Method("GetQXStringField", &BinLoader::GetQXStringField)
      .Method("GetQXPolyArrayField", &BinLoader::GetQXPolyArrayField)
      .Method("GetQXPolyArray2DField", &BinLoader::GetQXPolyArray2DField)
      .Method("GetQXPolyObjectField", &BinLoader::GetQXPolyObjectField)
      .Method("GetIntFieldAsId", &BinLoader::GetIntFieldAsId)
      .Method("GetFloatFieldAsId", &BinLoader::GetFloatFieldAsId)
      .Method("GetDoubleFieldAsId", &BinLoader::GetDoubleFieldAsId)
      .Method("GetQXStringFieldAsId", &BinLoader::GetQXStringFieldAsId)
      .Method("GetQXPolyArrayFieldAsId", &BinLoader::GetQXPolyArrayFieldAsId)
      .Method("GetQXPolyArray2DFieldAsId", &BinLoader::GetQXPolyArray2DFieldAsId)
      .Method("GetQXPolyObjectFieldAsId", &BinLoader::GetQXPolyObjectFieldAsId)
      // The pool readers are class-wide: they read the process-wide store.
      .StaticMethod("GetString", [](QXString s, int t) { return BinLoader::Instance().GetString(s, t); })
      .StaticMethod("GetIntArray1D", [](QXPolyArray a, int t) { return BinLoader::Instance().GetIntArray1D(a, t); })
      .StaticMethod("GetFloatArray1D", [](QXPolyArray a, int t) { return BinLoader::Instance().GetFloatArray1D(a, t); })
      .StaticMethod("GetDoubleArray1D", [](QXPolyArray a, int t) { return BinLoader::Instance().GetDoubleArray1D(a, t); })
      .StaticMethod("GetStringArray1D", [](QXPolyArray a, int t) { return BinLoader::Instance().GetStringArray1D(a, t); })
      .StaticMethod("GetPolyArray1D",
                    [](QXPolyArray2D a, int offset, int t) { return BinLoader::Instance().GetPolyArray1D(a, offset, t); })
      .StaticMethod("GetIntObject", [](QXPolyObject o, int t) { return BinLoader::Instance().GetIntObject(o, t); })
      .StaticMethod("GetFloatObject", [](QXPolyObject o, int t) { return BinLoader::Instance().GetFloatObject(o, t); })
      .StaticMethod("GetDoubleObject", [](QXPolyObject o, int t) { return BinLoader::Instance().GetDoubleObject(o, t); })
      .StaticMethod("GetStringObject", [](QXPolyObject o, int t) { return BinLoader::Instance().GetStringObject(o, t); })
      .Method("GetIdsByConfigTableIndex", &GetIdsByConfigTableIndex)
      .Method("GetStaticItemForLuaById", &GetStaticItemForLuaById);
}

// Constructor gives the scripts a way to make these records themselves, and Property exposes each
// field by its member pointer. Scripts can so receive a reference from a cell reader and pass it
// on to a pool reader.
void RegisterRecords(lua_State* L) {
  Class<FieldOffRetInfo>(L, "", "FieldOffRetInfo")
      .Constructor<>()
      .Property("start", &FieldOffRetInfo::start)
      .Property("length", &FieldOffRetInfo::length)
      .Property("ret_t", &FieldOffRetInfo::ret_t)
      .Property("metaId", &FieldOffRetInfo::metaId);
  // The QX records are registered under this namespace name; FieldOffRetInfo above has an empty
  // one and is a plain global.
  constexpr const char* ns = "StaticConfigStructures";
  Class<QXString>(L, ns, "QXString").Constructor<>().Property("index", &QXString::index).Property("length", &QXString::length);
  Class<QXPolyValue>(L, ns, "QXPolyValue").Constructor<>().Property("t", &QXPolyValue::t).Property("i", &QXPolyValue::i);
  Class<QXPolyArray>(L, ns, "QXPolyArray")
      .Constructor<>()
      .Property("headIndex", &QXPolyArray::headIndex)
      .Property("length", &QXPolyArray::length);
  // Has the same two fields as QXPolyArray but is bound as a type of its own, matching the C++
  // signatures: GetPolyArray1D takes this one and returns the other.
  Class<QXPolyArray2D>(L, ns, "QXPolyArray2D")
      .Constructor<>()
      .Property("headIndex", &QXPolyArray2D::headIndex)
      .Property("length", &QXPolyArray2D::length);
  Class<QXPolyObject>(L, ns, "QXPolyObject")
      .Constructor<>()
      .Property("headIndex", &QXPolyObject::headIndex)
      .Property("length", &QXPolyObject::length);
  Class<QXPolyKVPair>(L, ns, "QXPolyKVPair")
      .Constructor<>()
      .Property("key", &QXPolyKVPair::key)
      .Property("value", &QXPolyKVPair::value);
}

// A list of static ints for StaticInts, with its own copies of the names (the
// schema's names are views; the binding copies them into the script state).
class IntFields {
public:
  void Add(std::string_view name, int* value) { entries_.emplace_back(std::string(name), value); }
  // The returned fields point into the strings of entries_. They hold while this object lives and
  // no further Add is made, since a growing vector moves its strings.
  [[nodiscard]] std::vector<IntField> Fields() const {
    std::vector<IntField> fields;
    fields.reserve(entries_.size());
    // Binds by reference on purpose: with a copy of the pair, c_str() would point into a string
    // that is gone after each turn of the loop.
    for (const auto& [name, value] : entries_) fields.push_back({name.c_str(), value});
    return fields;
  }

private:
  // Owned strings, because c_str() promises terminated text and a string_view does not. The int
  // pointers are not owned.
  std::vector<std::pair<std::string, int*>> entries_;
};

void RegisterConfigs(lua_State* L) {
  IntFields handles;
  // The fields of Configs go by handleName, as in "ItemBase", and not by the table's name
  // "item_base".
  for (const TableSchema& table : KnownTables()) handles.Add(table.handleName, table.handle);
  // handles is a local and its names end with this function, so StaticInts must be done with them
  // when it returns. The ints are static and stay valid.
  Class<Configs>(L, "", "Configs").StaticInts(handles.Fields());
}

IntFields ColumnMapFields(const TableSchema& table) {
  IntFields columns;
  // The schema keeps the id position apart from the columns, so it has to be added by hand.
  columns.Add("id", table.idPosition);
  for (const ColumnSchema& column : table.columns) columns.Add(column.name, column.position);
  return columns;
}

// Kept small: it runs once per known table.
template <class Mapper> void RegisterColumnMap(lua_State* L, const char* name, const TableSchema* table) {
  // The IntFields temporary lives to the end of this whole statement, which keeps the names valid
  // while StaticInts reads them. table must not be null.
  Class<Mapper>(L, "", name)
      .StaticInts(ColumnMapFields(*table).Fields())
      .StaticMethod("Init", [](std::vector<FieldOffRetInfo> descriptors) { Mapper::Init(descriptors); });
}

// The tables whose column maps the scripts see; they find the columns of the
// others through the descriptors that LoadBinaryFileForLua reports.
constexpr std::string_view kScriptVisibleColumnMaps[] = {
    // client tables
    "panel", "function_unlock", "function_entrance",
    // heroes, skills and buffs
    "hero_character", "hero_level", "user_level", "icon", "hero_attribute", "level_param", "user_icon",
    "artifact_item", "first_name", "last_name", "hero_handbook_level", "hero_strategy", "hero_quality",
    // battle maps
    "map_resources", "map_chapter", "map_endless", "map_alliance", "map_teach", "map_ultimate",
    "map_holy_temple", "map_talent", "map_xp", "map_spiling", "map_endless_mission", "map_bounty_chapter",
    // instances, modes and battle rewards
    "arena_top_reward", "arena_score_reward", "arena_daily_reward", "training_instance",
    "training_score_reward", "training_buff", "training_daily_reward", "team_2p_instance", "rank_match_level",
    "profession_daily", "profession_reward", "team_2p_chapter", "team_3p_instance", "team_3p_chapter",
    "crusade_magic", "boss_personal_reward", "boss_reward_item", "battle_progress_reward", "camp_reward",
    "arena_rank", "lucky_house", "lucky_house_reward", "finance_chapter", "running_hero", "score_reward",
    "defeat_count_reward", "battle_rank_reward",
    // items, equipment and shops
    "item_consumable", "card_coin", "card_coin_adv", "card_diamond", "card_diamond_adv", "card_vip",
    "item_hero", "item_wish", "suit_base", "suit_part", "shop_base", "buy_coin_reward", "stone_group",
    "stone_upgrade", "exchange_hero", "item_drop_bonus",
    // alliance, tasks and activities
    "vip_level", "alliance_level", "alliance_donate", "alliance_welfare", "alliance_week_welfare",
    "carnival_reward", "carnival_task", "finance_reward", "activity_gift", "to_be_strengthen",
    "achievement_level", "alliance_score_reward", "alliance_task", "alliance_shop", "alliance_magic_academy",
    "month_card", "alliance_team_chapter", "pay_reward",
};

// Compares table names exactly. An entry of the list that matches no known table has no effect and
// raises no error, so check the spelling when adding one.
bool VisibleToScripts(std::string_view table) {
  return std::find(std::begin(kScriptVisibleColumnMaps), std::end(kScriptVisibleColumnMaps), table) !=
         std::end(kScriptVisibleColumnMaps);
}

void RegisterColumnMaps(lua_State* L) {
// A macro and not a loop over KnownTables, because each column map is a C++ type of its own and
// must be named at compile time. The visibility test runs later, so RegisterColumnMap is
// instantiated for hidden tables too. FindKnownTable finds its table here, as both names come from
// the same definition file.
#define ZARN_TABLE(name, Pascal, number) \
  if (VisibleToScripts(#name)) RegisterColumnMap<Pascal##IndexMapper>(L, #Pascal "IndexMapper", FindKnownTable(#name));
#include "config/TableSchema.def"
}

void RegisterJsonLoader(lua_State* L) {
  using zarn::io::Json;
  // Typed in full for the same reason as in RegisterBinLoader.
  JsonLoader& (*instance)() = &JsonLoader::GetInstance;
  Class<JsonLoader>(L, "", "JsonLoader")
      .StaticMethod("GetInstance", instance)
      // A copy: the scripts get their own table, never the cached one.
      .Method("GetConfigByName",
              [](JsonLoader& loader, std::string_view name) {
                // A null pointer stands for a name without a configuration; the script then gets a
                // default-constructed Json and no error.
                const Json* value = loader.GetConfigByName(name);
                return value ? *value : Json();
              })
      .Method("ConvertJson", [](JsonLoader&, Json rows) { return JsonLoader::ConvertJson(rows); });
}

void RegisterGlobalSetting(lua_State* L) {
  using ZarnAux::GlobalSetting;
  GlobalSetting& (*instance)() = &GlobalSetting::GetInstance;
  // Kept in a variable, unlike the other classes, because the expansions at the end add their
  // accessors one statement at a time.
  auto setting = Class<GlobalSetting>(L, "ZarnAux", "GlobalSetting");
  setting.StaticMethod("GetInstance", instance)
      .StaticMethod("GetValueByName", &GlobalSetting::GetValueByName)
      .Method("InitBattleMod", &GlobalSetting::InitBattleMod)
      .Property("SpellResistMod1", &GlobalSetting::SpellResistMod1)
      .Property("BattlePointAdjustMod", &GlobalSetting::BattlePointAdjustMod)
      .Property("ArmorClassMod1", &GlobalSetting::ArmorClassMod1)
      .Property("AttrResistCriticalChanceLevelMod1", &GlobalSetting::AttrResistCriticalChanceLevelMod1)
      .Property("AttrHitChanceLevelMod1", &GlobalSetting::AttrHitChanceLevelMod1)
      .Property("AttrDodgeChanceLevelMod1", &GlobalSetting::AttrDodgeChanceLevelMod1)
      .Property("AttrCriticalChanceLevelMod1", &GlobalSetting::AttrCriticalChanceLevelMod1)
      .Property("AttrCriticalEffectPercentMod1", &GlobalSetting::AttrCriticalEffectPercentMod1)
      .Property("BattlePointAttrMod", &GlobalSetting::BattlePointAttrMod)
      .Property("SkillBattlePointPosMod", &GlobalSetting::SkillBattlePointPosMod)
      .Property("SkillBattlePointQualityMod", &GlobalSetting::SkillBattlePointQualityMod)
      .Property("SkillBattlePointMod", &GlobalSetting::SkillBattlePointMod)
      .Property("MinAttackIntervalBonus", &GlobalSetting::MinAttackIntervalBonus)
      .Property("MaxAttackIntervalBonus", &GlobalSetting::MaxAttackIntervalBonus)
      .Method("TrainingHistoryScoreDiscount", &GlobalSetting::TrainingHistoryScoreDiscount)
      .Method("CoinChangeToPiecePercentByQuality", &GlobalSetting::CoinChangeToPiecePercentByQuality);
// Binding needs the accessor's name alone, so the key is ignored here. An accessor added to the
// definition file is bound without a change in this function.
#define ZARN_SETTING(Name, key) setting.Method(#Name, &GlobalSetting::Name);
// Expands to the same binding as ZARN_SETTING; the prefix and suffix are likewise unused here.
#define ZARN_SETTING_BY(Name, prefix, suffix) setting.Method(#Name, &GlobalSetting::Name);
#include "config/GlobalSetting.def"
}

}  // namespace

// Can run before any table is loaded: the handles and column maps are bound by address, so scripts
// see what later loads write there.
void RegisterTableScriptAccess(lua_State* L) {
  RegisterRecords(L);
  RegisterBinLoader(L);
  RegisterConfigs(L);
  RegisterColumnMaps(L);
  RegisterJsonLoader(L);
  RegisterGlobalSetting(L);
}
