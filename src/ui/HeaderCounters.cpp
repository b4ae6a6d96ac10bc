/*
 * Shows numbers from the player's data in header labels and answers taps on them. Activation
 * subscribes a counter to the refresh event and redraws it; Refresh writes LabelText, which by
 * default is the subclass's Count. Player lookups, table records, the clock and panel calls go
 * through one shared HeaderSources object that SetSources can replace for all counters at once.
 * Energy adds a second event, on which it first updates the player's stored energy and time stamp
 * and then redraws.
 */
#include "ui/HeaderCounters.h"

#include "config/DescriptionFormatter.h"
#include "config/GlobalSetting.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "records/heroes/HeroGrowthRecords.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/TimeManager.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ZarnGameUI {

using zarn::engine::Log;
using ZarnGamePlay::DataCenterManager;
using ZarnGamePlay::Player;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

ZARN_COMPONENT(Coin);
ZARN_COMPONENT(Diamond);
ZARN_COMPONENT(Energy);
ZARN_COMPONENT(Alliance);
ZARN_COMPONENT(DKP);
ZARN_COMPONENT(Crusade);
ZARN_COMPONENT(TalentEnergy);
ZARN_COMPONENT(TalentStone);

namespace {

constexpr const char* kTextTipsPanel = "TextTipsPanel";
constexpr const char* kMissionProgressKey = "user_mission&&progress";

// Made on first use and returned by reference, so that SetSources can put another object in its
// place.
std::shared_ptr<HeaderSources>& SourcesHolder() {
  static std::shared_ptr<HeaderSources> sources = std::make_shared<HeaderSources>();
  return sources;
}

}  // namespace

// ---- the defaults

Player* HeaderSources::CurrentPlayer() { return zarn::engine::SceneObject::FindObjectOfType<Player>(); }

// A missing record may show up as an exception or as a record that is not built; both are logged
// and give none.
std::optional<int> HeaderSources::EnergyCap(int level) {
  try {
    const ZarnGamePlay::UserLevelItem record(level);
    if (record.IsBuilt()) return record->EnergyCap;
  } catch (const std::exception& e) {
    Log::Error("header: no user level {}: {}", level, e.what());
    return std::nullopt;
  }
  Log::Error("header: no user level {}", level);
  return std::nullopt;
}

std::optional<int> HeaderSources::EnergyRegenerationRate() {
  try {
    // The fraction is cut off: 360.9 becomes 360. A value between 0 and 1 becomes 0, for which
    // Regenerate adds nothing.
    return static_cast<int>(std::trunc(ZarnAux::GlobalSetting::GetValueByName("energyRegenerationRate")));
  } catch (const std::exception& e) {
    Log::Error("header: the energy regeneration rate cannot be read: {}", e.what());
    return std::nullopt;
  }
}

std::optional<std::int64_t> HeaderSources::ServerTimeStamp() {
  const auto* clock = zarn::engine::SceneObject::FindObjectOfType<ZarnGamePlay::TimeManager>();
  return clock ? std::optional<std::int64_t>(clock->GetServerTimeStamp()) : std::nullopt;
}

std::optional<ZarnGamePlay::ModuleListItemData> HeaderSources::Module(int id) {
  try {
    const ZarnGamePlay::ModuleListItem record(id);
    if (record.IsBuilt()) return *record;
  } catch (const std::exception& e) {
    Log::Error("header: no module {}: {}", id, e.what());
    return std::nullopt;
  }
  Log::Error("header: no module {}", id);
  return std::nullopt;
}

std::string HeaderSources::Localized(std::string_view key) { return ::DescriptionFormatter::Instance().DescFormat(key); }

void HeaderSources::ShowTipPanel(const std::string& name, PanelParams param) { UIManager::ShowTipPanel(name, std::move(param)); }

void HeaderSources::OpenPanelClosingTop(const std::string& name, PanelParams param) {
  // The close is requested first, while the panel it is meant for is still the top one.
  UIManager::CloseUIPanel(false, true);
  UIManager::ShowUIPanel(name, true, std::move(param));
}

// ---- the counters' common part

void HeaderCounter::SetSources(std::shared_ptr<HeaderSources> sources) {
  // The holder is never left empty, which is why Sources can dereference it without a test. A
  // reference taken from Sources earlier must not be used after this call, as the old object may
  // be gone.
  SourcesHolder() = sources ? std::move(sources) : std::make_shared<HeaderSources>();
}

HeaderSources& HeaderCounter::Sources() { return *SourcesHolder(); }

Player* HeaderCounter::PlayerData() { return Sources().CurrentPlayer(); }

void HeaderCounter::Refresh() {
  if (zarn::ui::UILabel* label = Label.Get()) label->SetText(LabelText());
}

void HeaderCounter::OnButton() { Log::Message("{} Button", CounterName()); }

void HeaderCounter::OnCreated() {
  // A label that is already set wins over the path; an unresolved path leaves the handle empty and
  // Refresh then does nothing.
  if (!labelPath_.empty() && !Label.Get()) {
    if (auto* o = zarn::ui::ResolvePath(Object(), labelPath_)) Label = o->GetComponent<zarn::ui::UILabel>();
  }
}

void HeaderCounter::OnActivated() {
  Listen(true);
  // Catches up with changes that were announced while the counter was inactive and not subscribed.
  Refresh();
}

void HeaderCounter::OnDeactivated() { Listen(false); }

// Adds or removes by one flag, so that each Listen names its event and method in a single place
// and the two directions cannot drift apart.
void HeaderCounter::Subscribe(std::string_view event, const EventHandler& handler, bool on) {
  auto& bus = NotificationCenter::GetInstance();
  if (on) {
    bus.AddEventHandler(event, handler);
  } else {
    bus.RemoveEventHandler(event, handler);
  }
}

// An override has to call this one too, or the counter loses the common refresh event.
void HeaderCounter::Listen(bool on) {
  Subscribe(Events::REFRESH_HEADER_ASSETS, EventHandler::Bind<&HeaderCounter::OnRefreshHeaderAssets>(this), on);
}

void HeaderCounter::OnRefreshHeaderAssets(const std::any*, ZarnNotification::ZarnEventArgs*) { Refresh(); }

void HeaderCounter::Deserialize(const zarn::io::Json& json) { zarn::ui::Fields(json, CounterName()).Read("Label", labelPath_); }

namespace {
// Reads one player value through a member pointer. Without a player the result is 0, which also
// holds for the level used in the cap and unlock checks.
int Read(int (Player::*value)() const) {
  const Player* player = HeaderCounter::Sources().CurrentPlayer();
  return player ? (player->*value)() : 0;
}
}  // namespace

// ---- each counter

int Coin::Count() const { return Read(&Player::Coin); }

void Coin::OnButton() {
  HeaderCounter::OnButton();
  const auto module = Sources().Module(kModuleId);
  if (!module) return;
  // A progress that is absent or not a number counts as 0.
  const int progress = static_cast<int>(DataCenterManager::GetInstance().GetUserDataByKey(kMissionProgressKey).AsInt64().value_or(0));
  // Both conditions must be met and equality is enough: for a module asking for mission 500 and
  // level 20, progress 500 at level 19 still gives the tip, and at level 20 the panel opens.
  if (progress < module->MissionId || Read(&Player::Level) < module->Level) {
    Sources().ShowTipPanel(kTextTipsPanel, {Sources().Localized("ui_carnival_functionNoOpen")});
    return;
  }
  Sources().OpenPanelClosingTop("WelfareActivityPanel", {kWelfarePage});
}

int Diamond::Count() const { return Read(&Player::Diamonds); }

void Diamond::OnFirstFrame() {
  const auto& functions = DataCenterManager::GetInstance().FunctionList;
  // An id found in the list means the function is closed. This is decided on the first frame; a
  // later change of the list is not noticed, and until then the counter counts as open.
  _isClose = std::find(functions.begin(), functions.end(), _gameRechargeToggleId) != functions.end();
  Refresh();
}

void Diamond::OnButton() {
  HeaderCounter::OnButton();
  if (_isClose) {
    Sources().ShowTipPanel(kTextTipsPanel, {Sources().Localized("ui_generalTipPanel_rechargeFunctoinClose")});
    return;
  }
  Sources().OpenPanelClosingTop("ShoppingMallPanel", {kShopPage});
}

int Energy::Count() const { return Read(&Player::Energy); }

std::optional<int> Energy::Cap() const { return Sources().EnergyCap(Read(&Player::Level)); }

void Energy::Refresh() {
  // Without the level's cap (logged) the label keeps what it shows.
  if (Cap()) HeaderCounter::Refresh();
}

std::string Energy::LabelText() const {
  const int count = Count();
  // Refresh has already checked that there is a cap, so the 0 matters just for other callers.
  const int cap = Cap().value_or(0);
  // With a cap of 120, a count of 130 gives "[27ed42]130[-]/120", while exactly 120 stays plain as
  // "120/120".
  if (count > cap) return "[27ed42]" + std::to_string(count) + "[-]/" + std::to_string(cap);
  return std::to_string(count) + "/" + std::to_string(cap);
}

void Energy::OnButton() {
  HeaderCounter::OnButton();
  Sources().ShowTipPanel("BuyEnergyPanel", {});
}

void Energy::Listen(bool on) {
  HeaderCounter::Listen(on);
  Subscribe(Events::REFRESH_PLAYER_ENERGY, EventHandler::Bind<&Energy::OnRefreshPlayerEnergy>(this), on);
}

void Energy::OnRefreshPlayerEnergy(const std::any*, ZarnNotification::ZarnEventArgs*) { Regenerate(); }

// Turns the time since the stored stamp into energy points. With a rate of 360, a count of 50 and
// 1000 seconds gone, 1000 / 360 gives 2 points, the count becomes 52 and the remaining 280 seconds
// are lost because the stamp moves to now.
void Energy::Regenerate() {
  Player* player = PlayerData();
  const auto cap = Cap();
  if (!player || !cap) return;
  const int count = player->Energy();
  // At or above the cap nothing is written, so the time stamp keeps its old value as well.
  if (count >= *cap) return;
  const auto rate = Sources().EnergyRegenerationRate();
  const auto now = Sources().ServerTimeStamp();
  if (!rate || !now) {
    if (!now) Log::Warning("header: no server clock for the energy regeneration");
    return;
  }
  // A stamp ahead of the server's clock counts as no time passed instead of taking energy away.
  const std::int64_t elapsed = std::max<std::int64_t>(*now - player->EnergyCTS(), 0);
  // A rate of 0 or less would divide by zero or give negative gains; it adds nothing, yet the
  // stamp below still moves.
  const std::int64_t gained = *rate > 0 ? elapsed / *rate : 0;
  // The sum is made in 64 bits and limited before the cast, so that a very old stamp cannot
  // overflow the int.
  player->SetEnergy(static_cast<int>(std::min<std::int64_t>(count + gained, INT32_MAX)));
  player->SetEnergyCTS(static_cast<int>(*now));
  Refresh();
}

void ItemCounter::OnButton() {
  HeaderCounter::OnButton();
  // Cast to the 64-bit integer type that the other counters also pass as a panel parameter.
  Sources().ShowTipPanel("ItemGetWayPanel", {static_cast<std::int64_t>(ItemID)});
}

int Alliance::Count() const { return Read(&Player::Alliance); }
int DKP::Count() const { return Read(&Player::AllianceDKP); }
int Crusade::Count() const { return Read(&Player::Crusade); }
int TalentEnergy::Count() const { return Read(&Player::TalentEnergy); }

int TalentStone::Count() const {
  const auto& inventory = ZarnGamePlay::InstanceDataManager::GetInstance().Inventory;
  // A missing entry and an entry with a null item are treated alike: the last count seen is
  // returned, or 0 if there has been none. The member is mutable because this const read updates
  // it.
  if (const auto it = inventory.find(ITEM_ID); it != inventory.end() && it->second) _count = it->second->Count();
  return _count;
}

}  // namespace ZarnGameUI
