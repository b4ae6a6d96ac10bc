#pragma once
// The plot root of a battle scene: its plots are its child objects. It
// chooses the plot to play on the bus events "battle_scene_loaded" ("root"),
// "battle_is_start" ("<battleId>_start", then it arms the enemy-health check)
// and "battle_is_end" ("<battleId>_end"); an event that finds no plot ends at
// once through OnPlotEnd, so the plot-end announcement "plot_is_end" still
// comes. An end event without a battle id finds no plot. Each frame while
// armed it checks the health conditions of the enemies whose map monster row
// carries plots, and starts the plot of the first condition that holds (the
// battle meanwhile in story mode). It also resumes a part whose battle was
// won ("battle_is_win" with "battleId").
//
// Fields: "PlotList" (paths of the plot objects; without it, the child
// objects that carry a plot, in order) and "EditFlag".
#include "world/PlotEvent.h"

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <any>
#include <map>
#include <string>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {

class Actor;
class PlotBehaviour;
class PlotPartBehaviour;

class PlotManagerBehaviour : public zarn::engine::Component {
public:
  static constexpr const char* BATTLE_SCENE_LOADED = "battle_scene_loaded";
  static constexpr const char* BATTLE_START = "battle_start";
  static constexpr const char* BATTLE_END = "battle_end";

  bool EditFlag = false;
  std::vector<zarn::engine::Handle<PlotBehaviour>> PlotList;
  // NPC objects of events tagged Npc outside plot battles (filled by nothing here).
  std::map<int, zarn::engine::Handle<zarn::engine::SceneObject>> NpcDic;
  zarn::engine::Handle<PlotPartBehaviour> Ppb;
  PlotTypes PlotType = PlotTypes::Battle_Scene_loaded;
  std::string PlotID;
  int PlotIsEnd = 0;
  std::vector<zarn::engine::Handle<Actor>> HasPlotActorsList;

  void OnBattleSceneLoaded(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnBattleStart(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnBattleEnd(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnBattleWin(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  // The health-threshold check of one frame.
  void CheckPlot();
  // Activates the first part of the plot of that id and starts it.
  void CheckPlot(int plotId);
  void GetActorPlot();
  void OnPlotEnd(PlotTypes type);
  // The first plot of that ID, or null.
  [[nodiscard]] PlotBehaviour* FindPlot(const std::string& id) const;

  [[nodiscard]] bool CheckPlotFlag() const noexcept { return _checkPlotFlag; }
  [[nodiscard]] bool InBattlePlotFlag() const noexcept { return _inBattlePlotFlag; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  // Starts part 0 of the plot of that ID; false when there is none.
  bool StartPlotOf(const std::string& id);
  void OnBattleEvent(PlotTypes type, const char* logLine, const std::string& id);

  bool _checkPlotFlag = false;
  bool _inBattlePlotFlag = false;
  std::vector<std::string> plotPaths_;
};

}  // namespace ZarnGamePlay
