/*
 * Makes the player data store, the instance caches, the Player component and the price manager
 * usable from Lua. Values cross the border as Json: node results are turned into Json on the way
 * out, and script values are turned into nodes where the C++ method takes one. Scripts therefore
 * work on copies of the store's data and have to write a change back for it to count.
 * RegisterPlayerDataBindings runs the four binding steps on one Lua state, and the policies above
 * them settle how scripts hold the shared managers.
 */
#include "net/data/PlayerDataBindings.h"

#include "net/data/CurrencyManager.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/Player.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Function.h"
#include "platform/script/ScriptJson.h"
#include "records/RecordBinding.h"
#include "records/activities/ActivityRecords.h"
#include "records/vip/VipRecords.h"

#include <memory>

namespace zarn::script {

// The shared instances are process-wide: the scripts reach them through GetInstance.
template <> struct ReferencePolicy<ZarnGamePlay::DataCenterManager> {
  // The handle is a plain pointer with a liveness check that always says yes. That holds only for
  // an object that stays alive as long as scripts run; a shorter-lived one would need a real check
  // here.
  static constexpr bool kReference = true;
  static CheckedRef<ZarnGamePlay::DataCenterManager> MakeHandle(ZarnGamePlay::DataCenterManager* store) {
    return {store, [] { return true; }};
  }
};
// These specializations have to stand before the first Class use of their types below, since C++
// requires one to be declared before anything instantiates the template. The constant check fits
// this manager because its binding offers scripts GetInstance and no constructor.
template <> struct ReferencePolicy<ZarnGamePlay::InstanceDataManager> {
  static constexpr bool kReference = true;
  static CheckedRef<ZarnGamePlay::InstanceDataManager> MakeHandle(ZarnGamePlay::InstanceDataManager* manager) {
    return {manager, [] { return true; }};
  }
};
template <> struct ReferencePolicy<CurrencyManager> {
  static constexpr bool kReference = true;
  static CheckedRef<CurrencyManager> MakeHandle(CurrencyManager* prices) { return {prices, [] { return true; }}; }
};

}  // namespace zarn::script

namespace ZarnGamePlay {
namespace {

using zarn::io::Json;
using zarn::io::JsonNode;
using zarn::script::Class;

// The scripts get copies of nodes as Lua tables and write values back by path.
Json Read(DataCenterManager& store, std::string_view path) { return store.GetUserDataByKey(path).ToJson(); }
// Needed for the methods that take a JsonNode. UpdateUserDataByKey, InitGameData and
// UpdateGameData accept Json themselves and get the script's value directly.
JsonNode Node(const Json& value) { return JsonNode::FromJson(value); }

void BindStore(lua_State* L) {
  using S = DataCenterManager;
  // Setting PlayerInfo replaces that member alone: it does not pass through UpdateUserDataByKey,
  // so no bound event is posted. A script that wants other screens to hear of a change has to
  // write by key path. The bool results of InitGameData and UpdateGameData are passed on, so a
  // script can tell when a reply was refused.
  Class<S>(L, "ZarnGamePlay", "DataCenterManager")
      .StaticMethod("GetInstance", [] { return &S::GetInstance(); })
      .StaticProperty("CRUSADEDATA_KEY", [] { return std::string(S::CRUSADEDATA_KEY); })
      .StaticProperty("IZ_MEMBER_INFO", [] { return std::string(S::IZ_MEMBER_INFO); })
      .StaticProperty("IZ_ROOM_INFO", [] { return std::string(S::IZ_ROOM_INFO); })
      .StaticProperty("SECRET_MISSION_KEY", [] { return std::string(S::SECRET_MISSION_KEY); })
      .StaticProperty("RACE_CHALLENGE_SELFDATA_KEY", [] { return std::string(S::RACE_CHALLENGE_SELFDATA_KEY); })
      .StaticProperty("WORLD_BOSS_SELFDATA_KEY", [] { return std::string(S::WORLD_BOSS_SELFDATA_KEY); })
      .Property("PlayerInfo", [](const S& s) { return s.PlayerInfo.ToJson(); }, [](S& s, const Json& v) { s.PlayerInfo = Node(v); })
      .Property("ArenaReportCount", &S::ArenaReportCount)
      .Property("IsDarkAreaComing", &S::IsDarkAreaComing)
      .Property("LastHolyStoneId", &S::LastHolyStoneId)
      .Property("IsPlayerLevelUp", &S::IsPlayerLevelUp)
      .Property("FunctionList", &S::FunctionList)
      .Method("GetUserDataByKey", [](S& s, std::string_view path) { return Read(s, path); })
      .Method("UpdateUserDataByKey", [](S& s, std::string_view path, const Json& v) { s.UpdateUserDataByKey(path, v); })
      .Method("InitGameData", [](S& s, const Json& reply) { return s.InitGameData(reply); })
      .Method("UpdateGameData", [](S& s, const Json& reply) { return s.UpdateGameData(reply); })
      .Method("DoUpdateGameDataJob", [](S& s, std::string_view key, const Json& v) { s.DoUpdateGameDataJob(key, Node(v)); })
      .Method("UpdatePlayerInfo", [](S& s, const Json& v) { s.UpdatePlayerInfo(Node(v)); })
      .Method("UpdateInventory", [](S& s, const Json& v) { s.UpdateInventory(Node(v)); })
      .Method("InitUserHeros", [](S& s, const Json& v) { s.InitUserHeros(Node(v)); })
      .Method("UpdateUserMsg", [](S& s, const Json& v) { s.UpdateUserMsg(Node(v)); })
      .Method("UpdateTask", [](S& s, const Json& v) { s.UpdateTask(Node(v)); })
      .Method("UpdateAlliance", [](S& s, const Json& v) { s.UpdateAlliance(Node(v)); })
      .Method("UpdateSuit", [](S& s, const Json& v) { s.UpdateSuit(Node(v)); })
      .Method("UpdateRecipe", [](S& s, const Json& v) { s.UpdateRecipe(Node(v)); })
      .Method("ConfigIGBEvents", &S::ConfigIGBEvents)
      .Method("GetActivityListByType",
              [](const S& s, int type) -> std::optional<std::vector<std::string>> {
                // The script gets a copy of the list, or no value for an unknown type. C++ callers
                // share the list object itself, so a change made in Lua does not reach them.
                const auto list = s.GetActivityListByType(type);
                return list ? std::optional(*list) : std::nullopt;
              })
      .Method("UpdateTeamInformation", [](S& s, const Json& v) { s.UpdateTeamInformation(Node(v)); })
      .Method("GetTeamInfo", [](const S& s) { return s.GetTeamInfo().ToJson(); });
}

void BindInstances(lua_State* L) {
  // Count takes a Lua number and drops its fraction before SetCount clamps it: 2.7 is stored as 2
  // and -5 as 0.
  Class<InventoryItem>(L, "ZarnGamePlay", "InventoryItem")
      .Property("InstanceID", &InventoryItem::InstanceID)
      .Property("ItemID", &InventoryItem::ItemID)
      .Property("Item", [](const InventoryItem& i) { return i.Item; }, [](InventoryItem& i, const std::optional<ItemItem>& v) { i.Item = v; })
      .Property("Count", &InventoryItem::Count, [](InventoryItem& i, double v) { i.SetCount(static_cast<long long>(v)); });
  // The scripts make inventory entries by id; LoadData has run when they get one.
  Class<InventoryItem>(L, "ZarnGamePlay", "InventoryItem")
      .StaticMethod("New", [](int id) { return InstanceDataObject::Create<InventoryItem>(id); });

  using M = InstanceDataManager;
  // Calling AddEventHandler on the shared manager changes nothing, because GetInstance has already
  // bound the event and a second call returns at once. Inventory hands out a copy of the map, but
  // its entries are the same shared objects, so setting Count on one changes the real inventory.
  // Adding or removing entries has to go through AddInventoryItem and DeleteInventoryItem.
  Class<M>(L, "ZarnGamePlay", "InstanceDataManager")
      .StaticMethod("GetInstance", [] { return &M::GetInstance(); })
      .Method("AddEventHandler", &M::AddEventHandler)
      .Method("AddInventoryItem", &M::AddInventoryItem)
      .Method("DeleteInventoryItem", &M::DeleteInventoryItem)
      .Method("GetInventoryByInstanceID", &M::GetInventoryByInstanceID)
      .Method("GetInventoryCount", &M::GetInventoryCount)
      .Method("AddTempNewHero", [](M& m, const Json& entry) { m.AddTempNewHero(Node(entry)); })
      .Method("UpdateHeroData", [](M& m, const Json& entry) { m.UpdateHeroData(Node(entry)); })
      .Method("RemoveHero", [](M& m, const Json& entry) { m.RemoveHero(Node(entry)); })
      .Property("TempNewHeros", &M::TempNewHeros)
      .ReadOnly("Inventory", [](const M& m) { return m.Inventory; });
}

void BindPlayer(lua_State* L) {
  using P = Player;
  // The read-only values are worked out at each access, so a script that keeps one in a variable
  // does not see later changes. AllHeros is the very list that InstanceDataManager edits and
  // SortAllHeros reorders, so assigning it also changes which heroes count as owned. MonthCard
  // returns a copy, which the refill at the next read leaves alone.
  Class<P>(L, "ZarnGamePlay", "Player")
      .Property("UID", &P::UID)
      .Property("ZoneName", &P::ZoneName)
      .Property("AllHeros", &P::AllHeros)
      .Property("PlayerTeamIds", &P::PlayerTeamIds)
      .StaticProperty("ExpPotion", [] { return P::ExpPotion; })
      // A comparison the scripts set; it reads as nil.
      .Property("OnSort", [](const P&) { return nullptr; }, [](P& p, std::function<int(int, int)> f) { p.OnSort = std::move(f); })
      .ReadOnly("Name", &P::Name)
      .ReadOnly("Coin", &P::Coin)
      .ReadOnly("Diamonds", &P::Diamonds)
      .ReadOnly("Energy", &P::Energy)
      .ReadOnly("EnergyCTS", &P::EnergyCTS)
      .ReadOnly("Training", &P::Training)
      .ReadOnly("Honor", &P::Honor)
      .ReadOnly("Crusade", &P::Crusade)
      .ReadOnly("Alliance", &P::Alliance)
      .ReadOnly("AllianceDKP", &P::AllianceDKP)
      .ReadOnly("HeroSoul", &P::HeroSoul)
      .ReadOnly("Heart", &P::Heart)
      .ReadOnly("MagicStone", &P::MagicStone)
      .ReadOnly("Level", &P::Level)
      .ReadOnly("XP", &P::XP)
      .ReadOnly("VipPoint", &P::VipPoint)
      .ReadOnly("VipLevel", &P::VipLevel)
      .ReadOnly("BattlePower", &P::BattlePower)
      .ReadOnly("KnowledgeLevel", &P::KnowledgeLevel)
      .ReadOnly("Avatar", &P::Avatar)
      .ReadOnly("AvatarFrame", &P::AvatarFrame)
      .ReadOnly("KnowledgeXp", &P::KnowledgeXp)
      .ReadOnly("TalentEnergy", &P::TalentEnergy)
      .ReadOnly("SuitMoney", &P::SuitMoney)
      .ReadOnly("LegendMark", &P::LegendMark)
      .ReadOnly("DispatchXp", &P::DispatchXp)
      .ReadOnly("SkillPoint", &P::SkillPoint)
      .ReadOnly("VipItem", &P::GetVipItem)
      .Property("CurrentFormationName", &P::CurrentFormationName, [](P& p, std::string name) { p.SetCurrentFormationName(std::move(name)); })
      .ReadOnly("MonthCard", [](P& p) { return p.MonthCard(); })
      .Method("SortAllHeros", &P::SortAllHeros)
      .Method("SetSkillPoint", &P::SetSkillPoint)
      .Method("SetEnergyCTS", &P::SetEnergyCTS)
      .Method("SetEnergy", &P::SetEnergy);
}

void BindPrices(lua_State* L) {
  // Unlike the two managers above, scripts can also construct one of these; what they load into it
  // stays apart from the instance that GetInstance returns.
  Class<CurrencyManager>(L, "", "CurrencyManager")
      .Constructor<>()
      .StaticMethod("GetInstance", [] { return &CurrencyManager::GetInstance(); })
      .Method("InitLocalizedCurrency", [](CurrencyManager& c, const Json& v) { c.InitLocalizedCurrency(Node(v)); })
      .Property("CurrencyConfig", &CurrencyManager::CurrencyConfig);
}

}  // namespace

// Registers on the given Lua state only, so each new state needs its own call before its scripts
// use these classes.
void RegisterPlayerDataBindings(lua_State* L) {
  BindStore(L);
  BindInstances(L);
  BindPlayer(L);
  BindPrices(L);
}

}  // namespace ZarnGamePlay
