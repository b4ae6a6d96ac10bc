#include "battle/heroes/buffs/BuffCarrier.h"

#include "platform/engine/Log.h"

#include <set>
#include <string_view>

namespace ZarnGamePlay {
namespace {

// Each operation a carrier lacks is reported the first time a buff asks for it.
void LogMissing(std::string_view what) {
  static std::set<std::string_view> logged;
  if (!logged.insert(what).second) return;
  zarn::engine::Log::Warning("buff carrier: this actor has no {}; the buff row's call does nothing", what);
}

}  // namespace

void BuffCarrier::AddAbnormalState(const std::string&) { LogMissing("abnormal state"); }
void BuffCarrier::RemoveAbnormalState() { LogMissing("abnormal state"); }
void BuffCarrier::ChangeActorToSheep(int) { LogMissing("sheep avatar"); }
void BuffCarrier::OnChangeSheepEnd() { LogMissing("sheep avatar"); }
void BuffCarrier::ChangeActorColor(int) { LogMissing("material presets"); }
void BuffCarrier::ResetActorColor() { LogMissing("material presets"); }
void BuffCarrier::Wind(int) { LogMissing("whirlwind"); }
void BuffCarrier::SoarInAir(float) { LogMissing("knock-up"); }
void BuffCarrier::ConfirmDefaultAttackTarget() { LogMissing("default attack target"); }
void BuffCarrier::SetActorDefaultTarget(BuffCarrier*) { LogMissing("default attack target"); }
void BuffCarrier::SetActorResetNormalAttack() { LogMissing("normal attack reset"); }
void BuffCarrier::InterruptCurrentSkill(bool) { LogMissing("skill interruption"); }
void BuffCarrier::ShowClickSkillButton(BuffCarrier*) { LogMissing("click-shield button"); }
void BuffCarrier::DestroyClickSkillButton() { LogMissing("click-shield button"); }

}  // namespace ZarnGamePlay
