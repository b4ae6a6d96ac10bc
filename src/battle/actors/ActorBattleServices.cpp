// The defaults of the battle services that only the client battle's field
// set-up answers: each logs once that it was used and answers as if no
// battle ran.
#include "battle/actors/Actor.h"
#include "battle/heroes/buffs/SeamNotice.h"
#include "platform/engine/Transform.h"

namespace ZarnGamePlay {

namespace {
void NotServed(std::string_view what) { NotServedOnce("actor battle services", what); }
}  // namespace

zarn::engine::Vector3 ActorBattleServices::GetSummonActorPosition(const Actor& owner) const {
  NotServed("the summon spot beside its owner");
  return owner.GetTransform().Position();
}
std::vector<zarn::engine::Transform*> ActorBattleServices::BattleThiefPath(int) const {
  NotServed("the thief paths");
  return {};
}
std::vector<zarn::engine::Transform*> ActorBattleServices::BattleStratagemPath() const {
  NotServed("the escort path");
  return {};
}
void ActorBattleServices::AddEscapeThiefCount() { NotServed("the escaped-thief count"); }
int ActorBattleServices::LocalPlayerUID() const {
  NotServed("the local player's id");
  return 0;
}

}  // namespace ZarnGamePlay
