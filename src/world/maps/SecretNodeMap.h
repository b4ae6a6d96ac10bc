#pragma once
// The secret-area node map: nodes (sprites with a time label) joined by lines.
// At the start of a battle only the start nodes show; each node the player or
// a team-mate has fought shows its time and reveals its lines and the nodes at
// their other ends. Boss nodes keep their look when fought.
#include "world/maps/MapGraph.h"

#include <string>

namespace ZarnAux {

enum class SecretNodeTypes : int { StartPoint = 1, NormalMonster = 2, MyBattle = 3, MateBattle = 4, HiddenBoss = 5, FinalBoss = 6 };

class SecretNodeBehaviour : public MapNodeBase {
public:
  static constexpr const char* NORMAL = "normal";
  static constexpr const char* MYPOINT = "myPoint";
  static constexpr const char* MATEPOINT = "matePoint";

  SecretNodeTypes NodeType = SecretNodeTypes::NormalMonster;
  bool IsStartPoint = false;
  bool IsDead = false;

  // Each line's ShowLineAndReferenceNode, after RefreshLines.
  void ShowNextNode();
  // Fought by the player (P1) or a team-mate (P2): a node that is not a boss
  // takes the sprite and type of that side; then it is marked fought and
  // shows its time.
  void SetState_P1();
  void SetState_P2();
  // Keeps the time, shows it as m:ss on the child "Label", then ShowNextNode.
  void SetTime(int time);
  [[nodiscard]] int UsedTime() const noexcept { return _usedTime; }
  // A fought node goes back to its start or normal look; the time is hidden.
  void ResetState();
  // Shows or hides the child "Name" of the non-boss types.
  void SetNameDisplay(bool state);
  void HideLine();
  void ShowLine();

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

private:
  void SetFought(SecretNodeTypes type, const char* sprite);
  void SetLinesActive(bool active);

  int _usedTime = 0;
};

class SecretLineBehaviour : public MapLineBase {
public:
  static constexpr const char* LINE_1 = "line_1";
  static constexpr const char* LINE_2 = "line_2";

  // With valid ends: "line_2" when both end nodes were fought, else
  // "line_1"; shows the line and both end nodes.
  void ShowLineAndReferenceNode();
  void OnMessage(std::string_view message) override;
};

class SecretNodeManagerBehaviour : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  ObjectRefs NodeList;

  SecretNodeManagerBehaviour() { NodeList.reserve(15); }
  // Every node's lines hidden and every node but the start nodes hidden.
  void StartBattle();
  // The whole map shown again as it was before the battle.
  void ResetState();
  void RefreshLineReference();

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};

class SecretLineManagerBehaviour : public MapLineManagerBase {};

// "m:ss" of a whole number of seconds (negative ones as 0).
[[nodiscard]] std::string FormatNodeTime(int seconds);

}  // namespace ZarnAux
