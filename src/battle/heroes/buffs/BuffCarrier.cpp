/*
 * These are the default bodies of the actor actions that buff rows ask for, used when a concrete
 * carrier does not override them. Most pass a short name of the operation to one shared notice
 * helper and change nothing, so a buff row can run against any carrier. Those that return a value
 * answer with something neutral: an empty list, false, null or a scale of one. The scale and alpha
 * queries answer silently, because their results are ordinary ones for an actor without an avatar
 * or widget.
 */
#include "battle/heroes/buffs/BuffCarrier.h"

#include "battle/heroes/buffs/BuffSkill.h"
#include "battle/heroes/buffs/SeamNotice.h"

#include <string_view>

namespace ZarnGamePlay {
namespace {

// Puts the notices of this class under one heading, so a body only has to name the operation.
void NotServed(std::string_view what) { NotServedOnce("buff carrier", what); }

}  // namespace

// The empty list lets a caller loop over the skills without a null check; whichever list was asked
// for, the notice is the same.
std::vector<std::shared_ptr<BuffSkill>> BuffCarrier::SkillsOf(SkillList) {
  NotServed("the skill lists");
  return {};
}
void BuffCarrier::ChangeActorSkill(int, int, bool, int, bool) { NotServed("ChangeActorSkill"); }
void BuffCarrier::IntensiveSkill(const std::vector<float>&, bool, int) { NotServed("IntensiveSkill"); }
void BuffCarrier::HandleEffectItems(const std::vector<int>&, BuffCarrier*, std::shared_ptr<BuffSkill>,
                                    const zarn::engine::Vector3&) {
  NotServed("HandleEffectItems");
}
void BuffCarrier::StartAroundTargetBySpeed(float) { NotServed("StartAroundTargetBySpeed"); }
void BuffCarrier::StopAroundTarget() { NotServed("StopAroundTarget"); }
void BuffCarrier::AdjustActorBehaviour() { NotServed("AdjustActorBehaviour"); }
// Reports each state bit as off, even after TurnOnBattleState, because these defaults store no
// state.
bool BuffCarrier::IsTurnedOn(int) const {
  NotServed("IsTurnedOn");
  return false;
}
void BuffCarrier::TurnOnBattleState(int) { NotServed("TurnOnBattleState"); }
void BuffCarrier::TurnOffBattleState(int) { NotServed("TurnOffBattleState"); }
void BuffCarrier::SetMoveToTargetPos(const zarn::engine::Vector3&) { NotServed("MoveToTargetPos"); }
// False is the contract's answer for "no charge started", so the caller must not wait for a charge
// to end the buff.
bool BuffCarrier::SetActorToCharge(int) {
  NotServed("SetActorToCharge");
  return false;
}
void BuffCarrier::SetActorToTeleSport(float, BuffCarrier*) { NotServed("SetActorToTeleSport"); }
void BuffCarrier::SetActorBeatBackState(float) { NotServed("SetActorBeatBackState"); }
void BuffCarrier::NotifySingleEffectCheckSelf() { NotServed("NotifySingleEffectCheckSelf"); }
void BuffCarrier::ForcetRefreshDefaultAttackTarget() { NotServed("ForcetRefreshDefaultAttackTarget"); }
void BuffCarrier::SetInTeamFormation(bool) { NotServed("InTeamFormation"); }
// A caller must test for null before it moves the node.
zarn::engine::Transform* BuffCarrier::Node() const {
  NotServed("the scene node");
  return nullptr;
}
void BuffCarrier::SetAvatarStage(int) { NotServed("SetAvatarStage"); }
void BuffCarrier::ChangeActorAvatar(int) { NotServed("ChangeActorAvatar"); }
bool BuffCarrier::HasAvatar() const {
  NotServed("the avatar");
  return false;
}
// Both scales are one on each axis, not zero, so a factor or tween computed from them leaves the
// size unchanged instead of collapsing it.
zarn::engine::Vector3 BuffCarrier::AvatarLocalScale() const { return {1, 1, 1}; }
zarn::engine::Vector3 BuffCarrier::OldLocalScale() const { return {1, 1, 1}; }
void BuffCarrier::ChangeAvatarScale(float) { NotServed("ChangeAvatarScale"); }
void BuffCarrier::TweenAvatarScale(const zarn::engine::Vector3&, const zarn::engine::Vector3&, float) {
  NotServed("the avatar scale tween");
}
void BuffCarrier::ChangeActorColor(int) { NotServed("ChangeActorColor"); }
void BuffCarrier::ResetActorColor() { NotServed("ResetActorColor"); }
void BuffCarrier::ChangeActorSpecialEffect(int) { NotServed("ChangeActorSpecialEffect"); }
void BuffCarrier::ResetSpecialEffect() { NotServed("ResetSpecialEffect"); }
void BuffCarrier::SetIsDisplayDeadFx(bool) { NotServed("IsDisplayDeadFx"); }
void BuffCarrier::SetUseAttackRangeInModeB(bool) { NotServed("UseAttackRangeInModeB"); }
void BuffCarrier::SetActorDrop() { NotServed("SetActorDrop"); }
void BuffCarrier::SetActorToDead() { NotServed("SetActorToDead"); }
void BuffCarrier::ShowChatBubble(const std::string&, bool) { NotServed("ShowChatBubble"); }
void BuffCarrier::DisableChatBubble() { NotServed("DisableChatBubble"); }
// No notice here: false already tells the caller that there is no such widget to fade.
bool BuffCarrier::SetStatusBarAlpha(float) { return false; }
bool BuffCarrier::SetNumberFloatingAlpha(float) { return false; }
// Starting and ending the state pass the same text, so the pair is reported as one operation; the
// sheep avatar and the click-shield button below do likewise.
void BuffCarrier::AddAbnormalState(const std::string&) { NotServed("abnormal state"); }
void BuffCarrier::RemoveAbnormalState() { NotServed("abnormal state"); }
void BuffCarrier::ChangeActorToSheep(int) { NotServed("sheep avatar"); }
void BuffCarrier::OnChangeSheepEnd() { NotServed("sheep avatar"); }
void BuffCarrier::Wind(int) { NotServed("whirlwind"); }
void BuffCarrier::SoarInAir(float) { NotServed("knock-up"); }
void BuffCarrier::ConfirmDefaultAttackTarget() { NotServed("default attack target"); }
void BuffCarrier::SetActorDefaultTarget(BuffCarrier*) { NotServed("default attack target"); }
void BuffCarrier::SetActorResetNormalAttack() { NotServed("normal attack reset"); }
void BuffCarrier::InterruptCurrentSkill(bool) { NotServed("skill interruption"); }
void BuffCarrier::ShowClickSkillButton(BuffCarrier*) { NotServed("click-shield button"); }
void BuffCarrier::DestroyClickSkillButton() { NotServed("click-shield button"); }

}  // namespace ZarnGamePlay
