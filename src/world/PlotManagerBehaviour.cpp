/*
 * Chooses which plot of a battle scene runs and reports when it is over. Battle events are turned
 * into a plot ID, and StartPlotOf starts the first part of the matching plot; its last part comes
 * back through PlotBehaviour to OnPlotEnd. After the battle start, the frame step also compares
 * enemy health with the plot conditions until one starts a plot. PlotType, _inBattlePlotFlag and
 * Ppb carry the context from the start of a plot or battle to its end.
 */
#include "world/PlotManagerBehaviour.h"

#include "world/PlotBehaviour.h"
#include "world/PlotManager.h"
#include "world/PlotPartBehaviour.h"
#include "world/PlotServices.h"

#include "battle/actors/Actor.h"
#include "battle/flow/MarkerFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>

namespace ZarnGamePlay {

ZARN_COMPONENT(PlotManagerBehaviour);

using zarn::engine::Log;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::EventHandler;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

namespace {

// The battle id of a battle event, when it carries one.
std::optional<int> BattleIdOf(const ZarnEventArgs* e) {
  const int* id = e ? e->Data().Get(ArgKeys::battleId) : nullptr;
  return id ? std::optional<int>(*id) : std::nullopt;
}

// The win's battle id as text (given as text or as a number).
std::string WinBattleIdOf(const ZarnEventArgs* e) {
  if (!e) return {};
  // The key is rebuilt with the same name and slot but for std::any, which gives access to the
  // value before its type is known; the casts below then try text and number.
  const std::any* value = e->Data().Get(ZarnNotification::ArgKey<std::any>{ArgKeys::battleId.name, ArgKeys::battleId.slot});
  if (!value) return {};
  if (const auto* text = std::any_cast<std::string>(value)) return *text;
  if (const auto* number = std::any_cast<int>(value)) return std::to_string(*number);
  return {};
}

}  // namespace

void PlotManagerBehaviour::Deserialize(const zarn::io::Json& fields) {
  EditFlag = fields.value("EditFlag", EditFlag);
  plotPaths_ = MarkerFields::Paths(fields, "PlotList");
}

void PlotManagerBehaviour::OnCreated() {
  if (!PlotList.empty()) return;
  if (plotPaths_.empty()) {
    for (zarn::engine::SceneObject* child : Object().Children()) {
      if (auto* plot = child->GetComponent<PlotBehaviour>()) PlotList.emplace_back(plot);
    }
  }
  for (const std::string& path : plotPaths_) {
    // Each path adds an entry even if it resolves to nothing, which is why FindPlot tests each
    // handle before reading its ID.
    PlotList.push_back(MarkerFields::ResolveComponent<PlotBehaviour>(Object(), path, "PlotList"));
  }
}

void PlotManagerBehaviour::OnActivated() {
  auto& center = NotificationCenter::GetInstance();
  center.AddEventHandler(Events::BATTLE_SCENE_LOADED, EventHandler::Bind<&PlotManagerBehaviour::OnBattleSceneLoaded>(this));
  center.AddEventHandler(Events::BATTLE_IS_START, EventHandler::Bind<&PlotManagerBehaviour::OnBattleStart>(this));
  center.AddEventHandler(Events::BATTLE_IS_END, EventHandler::Bind<&PlotManagerBehaviour::OnBattleEnd>(this));
  center.AddEventHandler(Events::BATTLE_IS_WIN, EventHandler::Bind<&PlotManagerBehaviour::OnBattleWin>(this));
}

void PlotManagerBehaviour::OnDeactivated() {
  auto& center = NotificationCenter::GetInstance();
  // Each removal binds the same method and object as the matching registration in OnActivated; the
  // two lists have to be changed together.
  center.RemoveEventHandler(Events::BATTLE_SCENE_LOADED, EventHandler::Bind<&PlotManagerBehaviour::OnBattleSceneLoaded>(this));
  center.RemoveEventHandler(Events::BATTLE_IS_START, EventHandler::Bind<&PlotManagerBehaviour::OnBattleStart>(this));
  center.RemoveEventHandler(Events::BATTLE_IS_END, EventHandler::Bind<&PlotManagerBehaviour::OnBattleEnd>(this));
  center.RemoveEventHandler(Events::BATTLE_IS_WIN, EventHandler::Bind<&PlotManagerBehaviour::OnBattleWin>(this));
}

void PlotManagerBehaviour::OnFrame() {
  if (_checkPlotFlag) CheckPlot();
}

PlotBehaviour* PlotManagerBehaviour::FindPlot(const std::string& id) const {
  for (const auto& plot : PlotList) {
    // With duplicate IDs the earlier plot in the list wins.
    if (plot && plot->ID == id) return plot.Get();
  }
  return nullptr;
}

// The result tells the caller who announces the end: after true the plot does so when its parts
// are done, after false nothing runs and the caller must. A missing plot is silent, since many
// battles may have none; a plot without a usable first part is logged.
bool PlotManagerBehaviour::StartPlotOf(const std::string& id) {
  PlotBehaviour* plot = id.empty() ? nullptr : FindPlot(id);
  if (!plot) return false;
  PlotPartBehaviour* first = plot->PlotPartList.empty() ? nullptr : plot->PlotPartList.front().Get();
  if (!first) {
    Log::Error("plot {}: it has no first part; it ends at once", id);
    return false;
  }
  first->StartPlot();
  return true;
}

void PlotManagerBehaviour::OnBattleEvent(PlotTypes type, const char* logLine, const std::string& id) {
  Log::Message("{}", logLine);
  // Set before the start, because PlotBehaviour reads it from here when its last part ends and
  // passes it to OnPlotEnd.
  PlotType = type;
  if (!StartPlotOf(id)) OnPlotEnd(PlotType);
}

void PlotManagerBehaviour::OnBattleSceneLoaded(const std::any*, ZarnEventArgs*) {
  OnBattleEvent(PlotTypes::Battle_Scene_loaded, "Plot_OnBattleSceneLoaded..", "root");
}

void PlotManagerBehaviour::OnBattleStart(const std::any*, ZarnEventArgs* e) {
  const std::optional<int> battleId = BattleIdOf(e);
  if (!battleId) Log::Warning("plot: \"battle_is_start\" without a battle id; no start plot plays");
  // Battle 12 looks for the plot "12_start". Without an id the empty text is passed, which
  // StartPlotOf refuses, so the end is announced at once.
  OnBattleEvent(PlotTypes::Battle_Start, "Plot_OnBattleStart..", battleId ? std::to_string(*battleId) + "_start" : "");
  GetActorPlot();
  // The check is armed even while a start plot runs; it does its work from OnFrame.
  _checkPlotFlag = true;
}

void PlotManagerBehaviour::OnBattleEnd(const std::any*, ZarnEventArgs* e) {
  // The battle flow posts the end without a battle id: no end plot matches
  // then, and the plot end is announced at once.
  const std::optional<int> battleId = BattleIdOf(e);
  OnBattleEvent(PlotTypes::Battle_End, "Plot_OnBattleEnd..", battleId ? std::to_string(*battleId) + "_end" : "");
}

// Appends to the list without clearing it. Enemies that disappear later stay as dead handles,
// which CheckPlot passes over.
void PlotManagerBehaviour::GetActorPlot() {
  PlotServices& services = PlotManager::Services();
  for (Actor* enemy : services.EnemyTeam()) {
    if (!enemy) continue;
    const std::shared_ptr<const PlotMap> plots = services.PlotsOf(*enemy);
    if (plots && !plots->empty()) HasPlotActorsList.emplace_back(enemy);
  }
}

void PlotManagerBehaviour::CheckPlot() {
  PlotServices& services = PlotManager::Services();
  for (const auto& handle : HasPlotActorsList) {
    Actor* actor = handle.Get();
    if (!actor) continue;
    // The shared pointer is held through the loops, so the map stays alive while it is walked even
    // if the services let go of it.
    const std::shared_ptr<const PlotMap> plots = services.PlotsOf(*actor);
    if (!plots) continue;
    for (const auto& [plotId, conditions] : *plots) {
      for (const int conditionId : conditions) {
        const std::optional<PlotCondition> condition = services.Condition(conditionId);
        // Conditions of a type other than 1 are not judged here.
        if (!condition || condition->type != 1) continue;
        const PlotHealth health = services.Health(*actor);
        // The value is a fraction of the maximum health, and its sign gives the direction. With a
        // maximum of 1000, -0.3 holds at 300 health or less and 0.8 holds at 800 or more; 0 never
        // holds.
        const float threshold = std::fabs(health.maxHp * condition->value);
        const bool holds = (condition->value < 0.0f && health.hp <= threshold) ||
                           (condition->value > 0.0f && health.hp >= threshold);
        if (!holds) continue;
        const std::string id = std::to_string(plotId);
        if (!FindPlot(id)) {
          Log::Warning("plot: health condition {} holds but no plot {} is in the scene", conditionId, plotId);
          // The check stays armed here, so other conditions can still start their plots.
          continue;
        }
        // The check is disarmed and the plot marked as an in-battle one before anything starts.
        // OnPlotEnd needs that mark together with story mode to return to the battle instead of
        // announcing a plot end.
        _checkPlotFlag = false;
        _inBattlePlotFlag = true;
        services.SetBattleState(BattleStates::StoryMode);
        StartPlotOf(id);
      }
    }
  }
}

// Unlike the health check, this leaves the battle state and both flags alone. An unknown id, or a
// plot whose first part is missing, does nothing.
void PlotManagerBehaviour::CheckPlot(int plotId) {
  PlotBehaviour* plot = FindPlot(std::to_string(plotId));
  PlotPartBehaviour* first = plot && !plot->PlotPartList.empty() ? plot->PlotPartList.front().Get() : nullptr;
  if (!first) return;
  first->Object().SetActive(true);
  first->StartPlot();
}

void PlotManagerBehaviour::OnPlotEnd(PlotTypes type) {
  PlotServices& services = PlotManager::Services();
  if (services.CurrentState() == BattleStates::StoryMode && _inBattlePlotFlag) {
    // Cleared before the battle resumes, so a later plot end takes the announcing path below. The
    // end of an in-battle plot posts no "plot_is_end".
    _inBattlePlotFlag = false;
    services.SetBattleState(BattleStates::CheckPointBattle);
    return;
  }
  // The flag is a name of its own, not the bus event that led here: a start plot ends with
  // "battle_start", although "battle_is_start" triggered it.
  const char* flag = type == PlotTypes::Battle_Scene_loaded ? BATTLE_SCENE_LOADED
                     : type == PlotTypes::Battle_Start      ? BATTLE_START
                     : type == PlotTypes::Battle_End        ? BATTLE_END
                                                            : "";
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::flag, flag);
  NotificationCenter::GetInstance().PostNotification(Events::PLOT_IS_END, nullptr, &args);
}

void PlotManagerBehaviour::OnBattleWin(const std::any*, ZarnEventArgs* e) {
  const std::string battleId = WinBattleIdOf(e);
  Log::Message("plot: battle {} won", battleId);
  // The client battle's win carries no id: it ends the battle that a plot
  // started, when one runs.
  if ((!battleId.empty() && battleId == PlotID) || (battleId.empty() && Ppb)) {
    PlotPartBehaviour* part = Ppb.Get();
    // Emptied before the part is called, so the next win without an id is not delivered to the
    // same part again.
    Ppb = {};
    if (part) part->OnStartBattle();
    return;
  }
  // The plot for a win carries the bare battle id, such as "12", without a suffix.
  PlotBehaviour* plot = battleId.empty() ? nullptr : FindPlot(battleId);
  PlotIsEnd = 0;
  if (plot && !plot->PlotPartList.empty() && plot->PlotPartList.front()) {
    // The object is activated but StartPlot is not called; a part with the Activated trigger
    // starts itself in its first frame.
    plot->PlotPartList.front()->Object().SetActive(true);
    // The value outlives the notification: EndCheck of a part reads it from the root, and 1 lets
    // the part ask the services to check the battle state.
    PlotIsEnd = 1;
  }
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::plotIsEnd, PlotIsEnd);
  NotificationCenter::GetInstance().PostNotification(Events::WEATHER_PLOT_IS_END, nullptr, &args);
}

}  // namespace ZarnGamePlay
