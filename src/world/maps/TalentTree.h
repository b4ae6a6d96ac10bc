#pragma once
// The talent tree: nodes with a level out of a maximum and one of five
// states, joined by lines. A node levelled to its maximum opens the locked
// nodes joined to it; starting one open node closes the other open choices
// until it is full.
#include "world/maps/MapGraph.h"

#include <string>

namespace zarn::ui {
class UILabel;
class UISprite;
}  // namespace zarn::ui

namespace ZarnAux {

enum class TalentNodeType : int { Start = 1, Normal = 2, Middle = 3, High = 4 };
enum class TalentNodeState : int { Lock = 1, Unlock = 2, Full = 3, Active = 4, Disable = 5 };

class TalentNodeManagerBehaviour;

class TalentNodeBehaviour : public MapNodeBase {
public:
  zarn::engine::Handle<zarn::ui::UILabel> NameLabel;
  TalentNodeType NodeType = TalentNodeType::Normal;
  TalentNodeState NodeState = TalentNodeState::Lock;
  std::string ItemId;
  int MaxLevel = 1;
  int CurrLevel = 0;

  // Shows the state: the mask, the level label ("[ffffff]" or, full,
  // "[17ff00]" + CurrLevel/MaxLevel) and the active marker. Unlock at the
  // maximum becomes Full, and Full opens the neighbours.
  void SetState(TalentNodeState state);
  // One level more in Unlock (up to MaxLevel) or Active (then the other open
  // choices close); nothing in any other state.
  void UpLevel();
  // Every locked node at the other end of a line becomes Active; the lines
  // take their look.
  void UnlockRelativeTalent();
  // Level 0, Active for a Start node and Lock for the others; lines "line1".
  void ResetData();
  // The state again from the levels and the lines' looks.
  void CheckState();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  void FindParts();
  void Show(bool mask, bool level, bool active);
  void SetLevelText(const char* colour);

  zarn::engine::Handle<zarn::ui::UISprite> _mask;
  zarn::engine::Handle<zarn::ui::UILabel> _level;
  ObjectRef _active;
  zarn::engine::Handle<TalentNodeManagerBehaviour> _tnmBehaviour;
};

class TalentLineBehaviour : public MapLineBase {
public:
  static constexpr const char* LINE_1 = "line1";
  static constexpr const char* LINE_2 = "line2";

  // The node at the other end from `point` (Point1's when point is not Point1).
  [[nodiscard]] TalentNodeBehaviour* GetAnotherPoint(const zarn::engine::SceneObject* point) const;
  // With valid ends: "line2" when both end nodes are open (any state but
  // Lock), else "line1".
  void ShowLineAndReferenceNode();
  void ResetData();
  [[nodiscard]] std::string SpriteName() const;
};

class TalentNodeManagerBehaviour : public zarn::engine::Component {
public:
  ObjectRefs NodeList;
  TalentNodeManagerBehaviour() { NodeList.reserve(15); }

  void ResetState();
  void RefreshLineReference();
  // Some node is in Unlock.
  [[nodiscard]] bool CheckUnlockNode() const;
  // While some node is in Unlock, every Active node becomes Disable.
  void SetOtherActiveNodeDisable();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  template <class F>
  void ForEachNode(F&& f) const;
  std::vector<std::string> paths_;
};

class TalentLineManagerBehaviour : public MapLineManagerBase {};

}  // namespace ZarnAux
