/*
 * Exposes the skill record, the record cache and the description formatter to Lua.
 * RegisterRecordScriptAccess runs the steps in turn on one Lua state; skill properties come from
 * the field table, while the cache's getters are generated from StaticConfigManager.def. The
 * specialisations at the top decide how the two long-lived objects are handed over and how script
 * values become text arguments, so they must precede the bindings that use them.
 */
#include "records/RecordScriptAccess.h"

#include "records/AllRecords.h"
#include "records/RecordBinding.h"
#include "records/RecordScriptAccessItems.h"
#include "records/StaticConfigManager.h"
#include "records/skills/SkillItemFields.h"

#include "config/DescriptionFormatter.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::script {

// The shared cache and the formatter live for the process; a cache that a
// script makes with New is the script's.
template <class T> struct ProcessWideRecordObject {
  static constexpr bool kReference = true;
  // The validity check answers true without looking at the object, so the object must outlive its
  // script handles.
  static CheckedRef<T> MakeHandle(T* object) {
    return {object, [] { return true; }};
  }
};
template <> struct ReferencePolicy<ZarnGamePlay::StaticConfigManager>
    : ProcessWideRecordObject<ZarnGamePlay::StaticConfigManager> {};
template <> struct ReferencePolicy<DescriptionFormatter> : ProcessWideRecordObject<DescriptionFormatter> {};

// A text argument from the scripts: a string, a number, a boolean, or nil
// (which leaves its placeholder).
template <> struct Stack<FormatArg> {
  // Switches on the actual Lua type, not on convertibility, so the string "5" stays text while the
  // number 5 becomes a double.
  static FormatArg Get(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
      case LUA_TNONE:
      case LUA_TNIL: return FormatArg();
      case LUA_TNUMBER: return FormatArg(static_cast<double>(lua_tonumber(L, idx)));
      case LUA_TBOOLEAN: return FormatArg(lua_toboolean(L, idx) ? "True" : "False");
      case LUA_TSTRING: return FormatArg(Stack<std::string_view>::Get(L, idx));
      // A table, function or userdata is replaced by its type name, such as "table".
      default: return FormatArg(std::string(lua_typename(L, lua_type(L, idx))));
    }
  }
  // Get gives a result for each Lua type, so no value needs rejecting here.
  static bool Is(lua_State*, int) noexcept { return true; }
};

}  // namespace zarn::script

namespace ZarnGamePlay {

namespace {

using zarn::script::Class;

void RegisterSkillItem(lua_State* L) {
  // The two dereferencing lambdas return by value, so scripts receive copies rather than pointers
  // into the record.
  BindValueRecord<SkillItem, skill_item::kFields>(L, "ZarnGamePlay", "SkillItem")
      .Method("SkillActionBySkin", [](const SkillItem& skill, int skinId) { return *skill.SkillActionBySkin(skinId); })
      .Method("TargetWaringEffectBySkin",
              [](const SkillItem& skill, int skinId) { return *skill.TargetWaringEffectBySkin(skinId); })
      .Method("ResourcesURLBySkin", [](const SkillItem& skill, int skinId) { return skill.ResourcesURLBySkin(skinId); })
      .Method("AudioIdsBySkin", [](const SkillItem& skill, int skinId) {
        const std::vector<int>* ids = skill.AudioIdsBySkin(skinId);
        // A null list becomes an empty optional, while an existing empty list stays a list, so the
        // two cases remain distinct.
        return ids ? std::optional(*ids) : std::nullopt;
      });
}

void RegisterStaticConfigManager(lua_State* L) {
  // Every record kind, so that each getter's result can reach the scripts;
  // those bound with their properties are reopened, not replaced.
#define ZARN_VALUE_RECORD(getter, Record) Class<Record>(L, ScriptNamespaceOf<Record>(), #Record);
#define ZARN_SHARED_RECORD(getter, Record) Class<Record>(L, ScriptNamespaceOf<Record>(), #Record);
#define ZARN_NAMED_RECORD(getter, Record) Class<Record>(L, ScriptNamespaceOf<Record>(), #Record);
#include "records/StaticConfigManager.def"

  StaticConfigManager& (*instance)() = &StaticConfigManager::GetInstance;
  Class<StaticConfigManager> cache(L, "ZarnGamePlay", "StaticConfigManager");
  cache.Constructor<>()
      .StaticMethod("GetInstance", instance)
      .Method("InitConfigData", &StaticConfigManager::InitConfigData);
// Second pass over the .def list: #getter turns the token into the script name, so a line added
// there gains its cache method here.
#define ZARN_VALUE_RECORD(getter, Record) cache.Method(#getter, &StaticConfigManager::getter);
#define ZARN_SHARED_RECORD(getter, Record) cache.Method(#getter, &StaticConfigManager::getter);
#define ZARN_NAMED_RECORD(getter, Record) cache.Method(#getter, &StaticConfigManager::getter);
#include "records/StaticConfigManager.def"
}

// The locale text of a key with arguments; the arguments may be nil only when
// the text is empty.
std::string DescFormatWithArgs(DescriptionFormatter& formatter, std::string_view key,
                               const std::optional<std::vector<FormatArg>>& args) {
  std::string text = formatter.DescFormat(key);
  if (text.empty()) return text;
  if (!args) throw std::invalid_argument(fmt::format("DescFormat(\"{}\"): the argument array is nil", key));
  return DescriptionFormatter::Format(text, *args);
}

void RegisterDescriptionFormatter(lua_State* L) {
  DescriptionFormatter& (*instance)() = &DescriptionFormatter::Instance;
  // The declared type picks the one-argument DescFormat by its signature.
  std::string (DescriptionFormatter::*plain)(std::string_view) = &DescriptionFormatter::DescFormat;
  // A key alone reaches the plain lookup; a key with an argument array goes to DescFormatWithArgs,
  // which DescFormatWithArrayArg also calls.
  Class<DescriptionFormatter>(L, "", "DescriptionFormatter")
      .StaticProperty("Instance", instance)
      .Method("DescFormat", plain, &DescFormatWithArgs)
      .Method("DescFormatWithArrayArg", &DescFormatWithArgs);
}

}  // namespace

// RegisterSkillItem binds its class with properties before RegisterStaticConfigManager walks the
// record list, which then reopens classes already bound.
void RegisterRecordScriptAccess(lua_State* L) {
  RegisterSkillItem(L);
  RegisterRecordScriptAccessItems(L);
  RegisterBattleRecordScriptAccess(L);
  RegisterStaticConfigManager(L);
  RegisterDescriptionFormatter(L);
}

}  // namespace ZarnGamePlay
