#pragma once
// The scene animations of a battle's sections and the team follower.
//
// BattleAnimatorManager (on the scene object "Battle_Animatior_Manager") holds
// one entry per section in section order: animator triggers fired when the
// section's battle starts and when it ends, each list followed by a wait. The
// client battle plays the entry of the current section; PreView plays the
// whole table in turn (game time), an empty table ending at once.
//
// FollowTeamMember keeps its object on the first active hero of the player's
// team, position and rotation, each frame; with no active hero it stays.
//
// Scene fields: BattleAnimatorManager "AnimatorList": [{"StartAnimatorDataList":
// [{"Anim": path, "Trigger": name}], "EndAnimatorDataList": [...], "IsFold",
// "StartBattleWiatTime", "EndBattleWiatTime"}]; FollowTeamMember "_smooth".
// Paths as MarkerFields.h reads them.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/io/JsonFwd.h"

#include <string>
#include <vector>

namespace zarn::engine {
class Animator;
}

namespace ZarnGamePlay {

struct AnimatorData {
  zarn::engine::Handle<zarn::engine::Animator> Anim;
  std::string Trigger;
  AnimatorData() = default;
  explicit AnimatorData(std::string trigger) : Trigger(std::move(trigger)) {}
  // Sets the trigger on the animator, when there is one.
  void Fire() const;
};

struct BattleAnimator {
  std::vector<AnimatorData> StartAnimatorDataList;
  std::vector<AnimatorData> EndAnimatorDataList;
  bool IsFold = true;
  float StartBattleWiatTime = 0;
  float EndBattleWiatTime = 0;
};

class BattleAnimatorManager : public zarn::engine::Component {
public:
  std::vector<BattleAnimator> AnimatorList;

  // Every entry in turn: start triggers, wait, end triggers, wait.
  zarn::engine::Routine PreView();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  // The animator path of each trigger, list by list, in table order.
  std::vector<std::string> animPaths_;
};

class FollowTeamMember : public zarn::engine::Component {
public:
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFrame() override;

private:
  float _smooth = 5;  // authored; the following does not use it
};

}  // namespace ZarnGamePlay
