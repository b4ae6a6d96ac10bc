// The battle panel's skill bar: one skill button per small and big skill of
// the player's heroes, made from the button template (buttons of an earlier
// show are parked and bound again first), the new-player hint beside it, and
// the operations through which the battle flow enables, disables and rebinds
// the buttons.
#include "battle/actors/Actor.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/ArtifactSkillButton.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/SkillButton.h"
#include "battle/hud/SkillIconFloating.h"
#include "battle/hud/SkillProgresBar.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIGrid.h"

#include <algorithm>

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnGamePlay::Actor;
using ZarnGamePlay::Skill;

namespace {

// False when there is no battle manager, so the callers then take the ordinary, non-teaching path.
// With a manager, its map level item must already be set, because it is read without a check.
bool IsTeachMap() {
  const BattleManager* manager = Manager();
  return manager && manager->CurrentMapLevelItem()->MapType == ZarnGamePlay::MapLevelTypes::Map_Teach;
}

// The actor's current small and then big skill, those its skill manager holds.
std::vector<std::shared_ptr<Skill>> ButtonSkillsOf(const Actor& actor) {
  std::vector<std::shared_ptr<Skill>> skills;
  const auto& hero = actor.GetHero();
  const ZarnGamePlay::ActorSkillManager* manager = ZarnGamePlay::ActorSkillManager::Of(actor);
  // A hero, its skill set and the skill manager are all needed; without one of them the actor gets
  // no buttons. An id the manager does not hold is passed over, so the result has zero to two
  // skills.
  if (!hero || !hero->SkillSet || !manager) return skills;
  for (int id : {hero->SkillSet->CurrentSmallSkillId(), hero->SkillSet->CurrentBigSkillId()}) {
    if (const auto* skill = manager->Skills().Find(id); skill && *skill) skills.push_back(*skill);
  }
  return skills;
}

}  // namespace

// Rebuilds _allSkills from the player's team. ConfigSkillButtons makes its buttons from that list,
// so this has to run first for the bar to match the present team. Without a battle manager the
// list is left empty.
void BattleMainUI::CollectSkills() {
  _allSkills.clear();
  const BattleManager* manager = Manager();
  if (!manager) return;
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  for (const Actor* actor : manager->PlayerTeam) {
    if (!actor) continue;
    // In the simulator, a hero whose ItemID is among the hostage ids gets no buttons. If the
    // client manager is absent the filter is passed over and the actor's skills are taken.
    if (Mode() == BattleModules::PVP_Simulator && client && actor->GetHero()) {
      const auto& hostages = client->PVPSimulatorHostageCids;
      if (std::find(hostages.begin(), hostages.end(), actor->GetHero()->CharacterItem->ItemID) != hostages.end()) continue;
    }
    for (auto& skill : ButtonSkillsOf(*actor)) _allSkills.push_back(std::move(skill));
  }
}

void BattleMainUI::ConfigSkillButtons() {
  // Set before the PVP return, so the container is made transparent in PVP as well.
  SetAlpha(SkillContainer, 0);
  if (Type() == BattleTypes::PVP) return;
  // Buttons of an earlier show are switched off and queued at the back of _skillButtonArray;
  // MakeSkillButton takes them from the front before it instantiates new ones. Those left over
  // stay queued for a later call.
  for (auto& [id, button] : _skillButtons) {
    button->Object().SetActive(false);
    _skillButtonArray.push_back(button);
  }
  // Must happen before the loop below: MakeSkillButton refuses an id that is still in the map, so
  // old entries would keep their skills from getting a button.
  _skillButtons.clear();
  if (!_skillButtonAsset) _skillButtonAsset = Services().LoadTemplate(SkillButton::kTemplatePath);
  if (!_skillButtonAsset) return;
  for (const auto& skill : _allSkills) MakeSkillButton(skill);
  if (_skillGrid) _skillGrid->Reposition();
  // On a teaching map outside the guide the buttons are made but switched off. They stay in
  // _skillButtons, so GetSkillButtonById still finds them and PlaceSkillHint still counts them.
  if (IsTeachMap() && !_isInGuide) {
    for (auto& [id, button] : _skillButtons) button->Object().SetActive(false);
  }
  PlaceSkillHint();
}

// Returns null for a null skill, for an id that already has a button, and when no button can be
// had. Two heroes with the same skill id therefore share the button made first. Callers load
// _skillButtonAsset beforehand, as it is needed once the queue is empty.
SkillButton* BattleMainUI::MakeSkillButton(const std::shared_ptr<Skill>& skill) {
  if (!skill || _skillButtons.contains(skill->ItemID())) return nullptr;
  SkillButton* button = nullptr;
  if (!_skillButtonArray.empty()) {
    button = _skillButtonArray.front();
    _skillButtonArray.erase(_skillButtonArray.begin());
    // Undoes the SetActive(false) with which ConfigSkillButtons parked it.
    button->Object().SetActive(true);
  } else if (SceneObject* made = zarn::engine::SceneManager::Instantiate(_skillButtonAsset, nullptr)) {
    button = made->GetComponent<SkillButton>();
  }
  if (!button) return nullptr;
  _skillButtons[skill->ItemID()] = button;
  if (_skillGrid) button->Object().SetParent(&_skillGrid->Object(), false);
  // Scale and position are reset after the parent is set, so a reused button keeps nothing of its
  // former place; the grid layout started by the caller then spreads the buttons out.
  button->GetTransform().SetLocalScale(zarn::engine::Vector3::One());
  button->GetTransform().SetLocalPosition(zarn::engine::Vector3::Zero());
  button->InitSkillData(skill);
  return button;
}

void BattleMainUI::InsertSkillButtons(const std::vector<Actor*>& actors) {
  for (Actor* actor : actors) {
    if (actor) InsertSkillButtons(*actor);
  }
}

// Adds to the bar without parking what is there; skills that already have a button are passed
// over. _allSkills is not changed, so a later ConfigSkillButtons shows these skills only if
// CollectSkills has gathered them.
void BattleMainUI::InsertSkillButtons(Actor& actor) {
  if (!_skillButtonAsset) _skillButtonAsset = Services().LoadTemplate(SkillButton::kTemplatePath);
  if (!_skillButtonAsset) return;
  for (const auto& skill : ButtonSkillsOf(actor)) MakeSkillButton(skill);
  if (_skillGrid) _skillGrid->repositionNow = true;
  PlaceSkillHint();
}

// Rebinds the same button object, which stays in the grid, and moves its map entry. Changing skill
// 101 to 205 erases key 101, binds the button to the new skill and stores it under 205. An old id
// without a button changes nothing.
void BattleMainUI::ChangeSkillButton(int oldSkillId, std::shared_ptr<Skill> newSkill) {
  if (Type() == BattleTypes::PVP || !newSkill) return;
  auto it = _skillButtons.find(oldSkillId);
  if (it == _skillButtons.end()) return;
  // Copied out first, because the erase below invalidates the iterator.
  SkillButton* button = it->second;
  _skillButtons.erase(it);
  button->InitSkillData(newSkill);
  _skillButtons[newSkill->ItemID()] = button;
}

SkillButton* BattleMainUI::GetSkillButtonById(int id) const {
  auto it = _skillButtons.find(id);
  return it == _skillButtons.end() ? nullptr : it->second;
}

// The number is cast without a range check, so callers must pass a value of
// SkillButton::SkillStatus.
void BattleMainUI::SetSkillButtonsStatus(int status) {
  for (auto& [id, button] : _skillButtons) button->SetStatus(static_cast<SkillButton::SkillStatus>(status));
}

void BattleMainUI::EnableSkillButtons() {
  for (auto& [id, button] : _skillButtons) {
    SetActive(button->SelectEffect, false);
    button->CanClick = true;
  }
}

// Shows the select effect on the button whose SkillId equals exceptId and takes it off the others;
// an id that no button has leaves them all unmarked. EnableSkillButtons clears the mark again.
void BattleMainUI::DisableSkillButtons(int exceptId) {
  for (auto& [id, button] : _skillButtons) SetActive(button->SelectEffect, button->SkillId == exceptId);
}

// The buttons stay in _skillButtons, so they can still be looked up, and the next
// ConfigSkillButtons parks them for reuse.
void BattleMainUI::HideSkillButtons() {
  for (auto& [id, button] : _skillButtons) button->Object().SetActive(false);
}

// Three-way result: release types 1 and 3 give -1, 3 and 1 give 1, equal ones 0. A sort that wants
// a bool must test for < 0, since -1 and 1 both convert to true.
int BattleMainUI::SortBySmallToLarge(const ZarnGamePlay::Skill& a, const ZarnGamePlay::Skill& b) {
  const auto x = a.Item->ReleaseType, y = b.Item->ReleaseType;
  return x < y ? -1 : x > y ? 1 : 0;
}

void BattleMainUI::ShowBeCastingSkillIcon(int skillId, SkillProgresBar& progressBar) {
  const SkillButton* button = GetSkillButtonById(skillId);
  if (!button) {
    Log::Warning("battle panel: no skill button of skill {} to fly an icon from", skillId);
    return;
  }
  // Start point and target are copied into the callback, so it does not depend on this call's
  // locals or on where the button is by the time the pool delivers the icon.
  const zarn::engine::Vector3 from = button->GetTransform().Position();
  const SkillIconTarget target{progressBar.SkillIconContainer, progressBar.Widget};
  Hud::Pool().Instantiate(SkillIconFloating::kTemplatePath, from, zarn::engine::Quaternion::Identity(), nullptr, true,
                          [skillId, from, target](SceneObject* object) {
                            if (!object) return;
                            auto* icon = object->GetComponent<SkillIconFloating>();
                            // The copy goes back to the pool here, as nothing else would hold it.
                            if (!icon) {
                              Log::Error("skill icon template without a SkillIconFloating");
                              Hud::Pool().Store(object, 0);
                              return;
                            }
                            object->GetTransform().SetLocalScale(zarn::engine::Vector3::One());
                            icon->ConfigDisplayInfo(skillId, from, target, SkillIconFloatingType::FloatingToProgressBar);
                          });
}

// --- the artifact bar

void BattleMainUI::ConfigArtifactButtons() {
  SetAlpha(ArtifactSkillContainer, 0);
  // Made anew on every show.
  for (auto& [id, button] : _artifactSkillButtons) SceneObject::Destroy(&button->Object());
  // The pointers refer to destroyed objects now, and ids left in the map would be taken for
  // duplicates in the loop below.
  _artifactSkillButtons.clear();
  const BattleManager* manager = Manager();
  if (!manager) return;
  const bool usable = manager->CanUseArtifactSkill();
  // Even when artifact skills may not be used, the bar is still built if the map level brings
  // battle skills of its own.
  if (!usable && manager->CurrentMapLevelItem()->BattleSkills.empty()) return;
  // The team soul of a client battle, or the player's of a server battle.
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  const Actor* soul = !manager->IsClientBattle() ? Services().ServerTeamSoul() : client ? client->TeamSoulActor : nullptr;
  const ZarnGamePlay::HeroSkills* skills = soul && soul->GetHero() ? ZarnGamePlay::HeroSkills::Of(*soul->GetHero()) : nullptr;
  if (!skills || skills->Skills.size() == 0) return;
  if (!_artifactButtonAsset) _artifactButtonAsset = Services().LoadTemplate(ArtifactSkillButton::kTemplatePath);
  if (!_artifactButtonAsset) return;
  for (const auto& [id, skill] : skills->Skills) {
    if (!skill || _artifactSkillButtons.contains(id)) continue;
    const auto type = skill->Item->ReleaseType;
    // Battle skills always pass; artifact skills pass only while usable. With usable false, a soul
    // holding one of each gets a button for the battle skill alone.
    if (type != ZarnGamePlay::SkillReleaseTypes::BattleSkill && !(type == ZarnGamePlay::SkillReleaseTypes::ArtifactSkill && usable)) {
      continue;
    }
    SceneObject* made = zarn::engine::SceneManager::Instantiate(_artifactButtonAsset, _artifactSkillGrid ? &_artifactSkillGrid->Object() : nullptr);
    auto* button = made ? made->GetComponent<ArtifactSkillButton>() : nullptr;
    if (!button) continue;
    _artifactSkillButtons[id] = button;
    button->GetTransform().SetLocalScale(zarn::engine::Vector3::One());
    button->GetTransform().SetLocalPosition(zarn::engine::Vector3::Zero());
    button->InitSkillData(skill);
    if (IsTeachMap() && !_isInGuide) made->SetActive(false);
  }
  if (_artifactSkillGrid) _artifactSkillGrid->repositionNow = true;
}

// Null for a skill without a button, which BattlePanelLink::IsArtifactSkillDisabled reports as not
// disabled.
ArtifactSkillButton* BattleMainUI::GetArtifactSkillButton(int skillId) const {
  auto it = _artifactSkillButtons.find(skillId);
  return it == _artifactSkillButtons.end() ? nullptr : it->second;
}

// --- the new-player hint

void BattleMainUI::ConfigSkillHint() {
  // Starts transparent; ShowReleaseSkillHint raises the alpha to 1 later.
  SetAlpha(SkillHintContainer, 0);
  if (!SkillHintShown()) return;
  SetText(Find<zarn::ui::UILabel>(SkillHintContainer, "SkillHintLabel1"), Text("ui_battleMainUI_skillHint1"));
  SetText(Find<zarn::ui::UILabel>(SkillHintContainer, "SkillHintLabel2"), Text("ui_battleMainUI_skillHint2"));
}

// Depends on the number of entries in _skillButtons, so it is called again after buttons are made
// or inserted.
void BattleMainUI::PlaceSkillHint() {
  if (!SkillHintShown() || !SkillHintContainer || !_skillGrid) return;
  zarn::engine::Transform& hint = SkillHintContainer->GetTransform();
  const float gridX = _skillGrid->GetTransform().LocalPosition().x;
  // Whole-number division: 4 and 5 buttons both give 2. With a cell width of 100 and the grid at x
  // 0, the hint then lands at 0 - 200 - 10 = -210.
  const auto half = static_cast<float>(_skillButtons.size() / 2);
  hint.SetLocalPosition({gridX - _skillGrid->cellWidth * half - 10, hint.LocalPosition().y, 0});
}

void BattleMainUI::ShowReleaseSkillHint() {
  if (SkillHintShown()) SetAlpha(SkillHintContainer, 1);
}

}  // namespace ZarnGameUI
