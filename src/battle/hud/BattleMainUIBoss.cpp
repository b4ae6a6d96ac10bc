// The battle panel's boss information: the HP, shield and absorb-shield bars
// with the HP text, the CKL gauge, the boss's time left, the introduction
// button, the boss skill timers and the world boss's total damage.
#include "battle/actors/Actor.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "battle/hud/BossSkillsTimer.h"
#include "battle/hud/WidgetCopy.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"

#include <fmt/format.h>

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::ui::UILabel;
using zarn::ui::UIProgressBar;

namespace {

// Binds the panel to the current boss and redraws its numbers from the live hero. ConfigBossInfo
// clears the old binding, picks the labels for an alliance boss or an ordinary one and lets
// TakeBoss store the hero, while ChooseBossBars points the slider fields at the bar set of the
// mode. RefreshBossBars then works through those fields, but only once ShowBossInfoContainer has
// set the showing flag and a boss is stored. Values last written are kept beside the widgets, so
// that texts are rebuilt only when a number changes. The skill timers, kept by icon, and the world
// boss damage run on their own state.
UIProgressBar* BarOf(SceneObject* object) { return object ? object->GetComponent<UIProgressBar>() : nullptr; }

void SetBar(UIProgressBar* bar, float value) {
  if (bar) bar->SetValue(value);
}

// Sets the alpha of the widget on the bar's object; `widget` keeps that widget
// between frames, looked up again when it is gone or belongs to another object.
void SetBarAlpha(UIProgressBar* bar, zarn::engine::Handle<zarn::ui::UIWidget>& widget, float alpha) {
  if (!bar) return;
  zarn::ui::UIWidget* w = widget.Get();
  if (!w || &w->Object() != &bar->Object()) {
    w = bar->Object().GetComponent<zarn::ui::UIWidget>();
    widget = w;
  }
  if (w) w->SetAlpha(alpha);
}

// Moves the component vertically only; x and z keep what the layout gave them.
void SetLocalHeight(zarn::engine::Component* component, float y) {
  if (!component) return;
  zarn::engine::Transform& t = component->GetTransform();
  const zarn::engine::Vector3 p = t.LocalPosition();
  t.SetLocalPosition({p.x, y, p.z});
}


}  // namespace

// Everything of the former boss is dropped first, so a battle without a boss ends with no hero,
// actor id 0 and no boss time label. The null label matters outside this block: RefreshLeftTime
// prefers the boss label to the PVP, bounty and ordinary ones.
void BattleMainUI::ConfigBossInfo() {
  // Keeps RefreshBossBars idle until ShowBossInfoContainer runs.
  _isShowingBossInfo = false;
  _bossBattleLeftTimeLabel = nullptr;
  _currentBoss = nullptr;
  _currentBossActorId = 0;
  const BattleManager* manager = Manager();
  ZarnGamePlay::Actor* boss = manager ? manager->CurrentBossActor() : nullptr;
  // The alliance boss has its own container and time label inside BossInfoContainer. This branch
  // returns early and so does not reach the last line, which hides BossInfoContainer.
  if (Mode() == BattleModules::MPVE_ALLIANCEBOSS) {
    SetActive(BossInfoTopBg, false);
    RefreshContainerState();
    SetActive(AllianceBossInfoContainer, true);
    SetActive(Child(BossInfoContainer, "CountDown_Container"), false);
    _bossBattleLeftTimeLabel = Find<UILabel>(BossInfoContainer, "AllianceBossInfo/CountDownContainer/leftTimeLabel");
    if (boss) TakeBoss();
    return;
  }
  SetActive(AllianceBossInfoContainer, false);
  SetActive(BossInfoTopBg, true);
  if (boss) {
    _timeCountDownDes = Find<UILabel>(BossInfoContainer, "CountDown_Container/timeFlagLabel");
    SetText(_timeCountDownDes, Text("ui_battleMainUI_countDown"));
    _bossBattleLeftTimeLabel = Find<UILabel>(BossInfoContainer, "CountDown_Container/leftTimeLabel");
    TakeBoss();
  }
  // Hidden even with a boss present; ShowBossInfoContainer brings it up.
  SetActive(BossInfoContainer, false);
}

// Needs a manager with a current boss actor, as neither is checked here; ConfigBossInfo calls it
// only after finding both.
void BattleMainUI::TakeBoss() {
  ZarnGamePlay::Actor* boss = Manager()->CurrentBossActor();
  _currentBoss = boss->GetHero();
  _currentBossActorId = boss->ActorId;
  // No real HP or gauge value is expected to equal -1, so the next refresh writes the texts even
  // if the new boss has the same numbers as the former one.
  shownBossHP_ = {-1, -1, -1};
  shownCKL_ = -1;
  // A boss actor without a hero counts as having no gauge.
  const bool hasCKL = _currentBoss && _currentBoss->CharacterItem->CKLType != ZarnGamePlay::CKLTypes::None;
  if (hasCKL) {
    if (auto* bg = Find<zarn::ui::UISprite>(BossInfoContainer, "bg")) bg->spriteName = "ckl_container_bg";
    SetLocalHeight(BossSkillBarWidget, -30);
    _maxCKLValue = Services().GlobalSetting("MaxCKLValue");
  } else {
    // With the gauge inactive, RefreshBossBars skips it, so _maxCKLValue need not be read in this
    // branch.
    SetActive(CKLProgressBar, false);
    SetLocalHeight(BossSkillBarWidget, -5);
  }
  // Sorts the icon slots afresh, so buffs shown for a former boss do not carry over.
  InitBossBuffIcon();
  ConfigBossInfoBtn();
}

// Shows the HP and shield bars of one set and hides those of the other, then stores the shown ones
// in the slider fields. Must run before RefreshBossBars can draw anything, and again if the mode
// changes, since the fields are plain choices made here.
void BattleMainUI::ChooseBossBars() {
  const bool alliance = Mode() == BattleModules::MPVE_ALLIANCEBOSS;
  SetActive(HPProgressBar, !alliance);
  SetActive(SheildProgressBar, !alliance);
  SetActive(AlliacneBossHPProgressBar, alliance);
  SetActive(AlliacneBossSheildProgressBar, alliance);
  SetActive(AlliacneBossSuckCureSheildProgressBar, alliance);
  if (alliance) {
    _bossHPBarSlider = BarOf(AlliacneBossHPProgressBar);
    _sheildSlider = BarOf(AlliacneBossSheildProgressBar);
    _suckCureSheildSlider = BarOf(AlliacneBossSuckCureSheildProgressBar);
    _hPValue = Find<UILabel>(AlliacneBossHPProgressBar, "HP_Value");
  } else {
    SetActive(SuckCureSheildBar, true);
    _bossHPBarSlider = BarOf(HPProgressBar);
    _sheildSlider = BarOf(SheildProgressBar);
    _suckCureSheildSlider = BarOf(SuckCureSheildBar);
    _hPValue = HPValue;
  }
  _bossCKLSlider = BarOf(CKLProgressBar);
}

// Draws the bound boss from its current values. Missing widgets are passed over one by one, so a
// template without, say, a shield bar still gets its HP bar.
void BattleMainUI::RefreshBossBars() {
  if (!_isShowingBossInfo || !_currentBoss) return;
  ZarnGamePlay::Hero& boss = *_currentBoss;
  const float hp = boss.HP();
  const float maxHP = boss.MaxHP();
  if (_hPValue && (hp != shownBossHP_[0] || maxHP != shownBossHP_[1])) {
    _hPValue->SetText(fmt::format("{} / {}", hp, maxHP));
    shownBossHP_[0] = hp;
    shownBossHP_[1] = maxHP;
  }
  // The gauge value is marked as shown only when it is really written, so a change made while the
  // gauge is hidden is caught up on the first refresh after it appears.
  if (CKLProgressBar && CKLProgressBar->ActiveInHierarchy() && boss.CKLValue != shownCKL_) {
    const float g = Share(boss.CKLValue, _maxCKLValue);
    SetBar(_bossCKLSlider, g);
    // Cut to a whole percent, not rounded: 30 of 80 gives 0.375 and the text 37%.
    SetText(CKLValue, std::to_string(static_cast<int>(g * 100)) + "%");
    shownCKL_ = boss.CKLValue;
  }
  const float shield = boss.ShieldData.ShieldValue;
  const float absorb = boss.ShieldSuckCureData.ShieldValue;
  // With a maximum of 1000, HP 500, shield 200 and absorb shield 100 give the bars 0.5, 0.7 and
  // 0.8, each reaching past the one before. With HP 800, shield 300 and absorb shield 100 the
  // total is 1200, so HP is drawn at 800 / 1200, about 0.67, and the shield at 1100 / 1200, about
  // 0.92.
  const float total = shield + hp + absorb;
  const float r = Share(total, maxHP);
  SetBar(_suckCureSheildSlider, r);
  // Stacked HP, shield, absorb shield; scaled to the total once it passes the maximum.
  const float scale = r > 1 ? total : maxHP;
  SetBar(_sheildSlider, Share(hp + shield, scale));
  SetBar(_bossHPBarSlider, Share(hp, scale));
  // Without a shield its bar would be as long as the HP bar, so it is made transparent instead of
  // being set to zero length.
  if (shield <= 0) {
    SetBarAlpha(_sheildSlider, sheildWidget_, 0);
  } else {
    SetBarAlpha(_sheildSlider, sheildWidget_, 1);
    // The foreground may be missing or another kind of widget; the cast then gives null and the
    // picture stays as it is.
    if (auto* sprite = _sheildSlider ? dynamic_cast<zarn::ui::UISprite*>(_sheildSlider->Foreground()) : nullptr) {
      sprite->spriteName = boss.ShieldData.ShieldType == 1 ? "shield" : "spell_shield";
    }
  }
  SetBarAlpha(_suckCureSheildSlider, suckCureSheildWidget_, absorb != 0 ? 1.0f : 0.0f);
}

void BattleMainUI::ShowBossInfoContainer() {
  // In a bounty battle the showing flag is not set here either, so the bars are not refreshed on
  // account of this call.
  if (Mode() == BattleModules::MPVE_Bounty) return;
  _isShowingBossInfo = true;
  SetActive(BossInfoContainer, true);
  SetAlpha(StrategyBtnContainer, 1);
  _strategyActive = true;
}

void BattleMainUI::HideBossInfoContainer() {
  SetActive(BossInfoContainer, false);
  SetAlpha(StrategyBtnContainer, 0);
}

// True only for a settings object whose "bossIntroduce" is a number equal to 1. Absent settings,
// an absent key, or a JSON true or "1" all give false.
bool BattleMainUI::CanShowBossIntroduce() const {
  const std::optional<zarn::io::Json> settings = Services().LocalSettings();
  if (!settings || !settings->is_object()) return false;
  const auto it = settings->find("bossIntroduce");
  return it != settings->end() && it->is_number() && it->get<double>() == 1;
}

void BattleMainUI::ConfigBossInfoBtn() {
  const BattleManager* manager = Manager();
  if (!BossInfoBtn || !manager) return;
  // The map level decides first; the local setting is asked only for levels that want an
  // introduction.
  if (!manager->CurrentMapLevelItem()->NeedBossIntroduce) {
    BossInfoBtn->SetActive(false);
    return;
  }
  // The battle type is tested before the module, so an MPVE battle gets -124 whatever its module;
  // 95 applies to a world boss of another type, and 0 to the rest.
  const float y = Type() == BattleTypes::MPVE ? -124.0f : Mode() == BattleModules::PVE_World_Boss ? 95.0f : 0.0f;
  BossInfoBtn->GetTransform().SetLocalPosition({0, y, 0});
  BossInfoBtn->SetActive(CanShowBossIntroduce());
}

void BattleMainUI::OnBossInfoBtnClick() {
  const BattleManager* manager = Manager();
  if (!manager) return;
  const auto& enemies = manager->CurrentMapLevelItem()->EnemyIds;
  // EnemyIds is an optional list of lists. Each test guards the next, down to front().front()
  // below, which needs a first group with a first id.
  if (!enemies || enemies->empty() || enemies->front().empty()) {
    Log::Error("battle panel: map level {} names no enemy to introduce", manager->CurrentMapLevelItem()->ItemID);
    return;
  }
  Services().ShowTipPanel("BossIntroducePanel", {enemies->front().front(), false});
}

// Keeps one timer object per icon name. A known icon gets its timer restarted with the new time;
// an unknown one gets a copy of the model, which itself is left untouched.
void BattleMainUI::ShowBossSkillsTime(const std::string& icon, float time) {
  if (auto it = _bossSkillsTimeDic.find(icon); it != _bossSkillsTimeDic.end()) {
    if (auto* timer = it->second->GetComponent<BossSkillsTimer>()) {
      timer->UseTime = time;
      timer->Icon = icon;
      timer->ResetData();
    }
    it->second->SetActive(true);
    return;
  }
  // The parent is needed as well, because the copy is placed beside the model under it.
  if (!_bossSkill || !_bossSkill->Object().Parent()) {
    Log::Error("battle panel: no boss skill timer model for \"{}\"", icon);
    return;
  }
  SceneObject& model = _bossSkill->Object();
  SceneObject& copy = CopyWidgetObject(model, *model.Parent());
  copy.GetTransform().SetLocalScale(zarn::engine::Vector3::One());
  auto* timer = copy.AddComponent<BossSkillsTimer>();
  // The added timer starts with its own defaults, so the model's limits are carried over by hand;
  // a model without a timer leaves the defaults in force.
  if (const auto* modelTimer = model.GetComponent<BossSkillsTimer>()) {
    timer->MaxTime = modelTimer->MaxTime;
    timer->CutTime = modelTimer->CutTime;
  }
  timer->UseTime = time;
  timer->Icon = icon;
  // Activated last, when the time, the limits and the icon are already in place.
  copy.SetActive(true);
  // Remembered by icon, so the next call with this icon takes the reuse branch.
  _bossSkillsTimeDic.emplace(icon, &copy);
}

// --- world boss damage

void BattleMainUI::ConfigWorldBossDamage() {
  _worldBossDamage = Find<UILabel>(WorldBossContainer, "Damage");
  SetText(Find<UILabel>(WorldBossContainer, "DamageDesc"), Text("ui_battleUI_totalDamage"));
  SetActive(WorldBossContainer, false);
  _isNeedRefreshWorldBossDamage = false;
  // A sum of 0 is a valid text, so the mark for nothing shown yet is -1.
  shownDamage_ = -1;
}

// Adds up the first statistics entry of each actor in the player team. Actors without statistics
// add nothing, and an unchanged sum leaves the label alone.
void BattleMainUI::RefreshWorldBossDamage() {
  const BattleManager* manager = Manager();
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  if (!manager || !client || !_worldBossDamage) return;
  long long sum = 0;
  for (const ZarnGamePlay::Actor* actor : manager->PlayerTeam) {
    if (!actor) continue;
    if (auto it = client->BattleDamageStatistics.find(actor->ActorId); it != client->BattleDamageStatistics.end()) {
      sum += it->second[0];
    }
  }
  if (sum == shownDamage_) return;
  shownDamage_ = sum;
  _worldBossDamage->SetText(std::to_string(sum));
}

}  // namespace ZarnGameUI
