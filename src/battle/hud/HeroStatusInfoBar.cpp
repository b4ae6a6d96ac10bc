/*
 * Draws the state of one battle actor over its head and is set up anew for each actor it is bound
 * to. OnCreated finds the template's parts; InitStatusBarInfo then points _hpBar, _shieldBar and
 * _suckCureBar at the player's or the enemy's set, and the value setters write through those
 * pointers. Visibility works on two levels: alpha hides single parts, while the object's scale,
 * driven from OnFrame, hides the whole bar. Buff icon slots move between a used and a free list,
 * and the names of their objects carry the order the grid lays them out in.
 */
#include "battle/hud/HeroStatusInfoBar.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>

namespace ZarnGamePlay {

ZARN_COMPONENT(HeroStatusInfoBar);

using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::ui::UILabel;
using zarn::ui::UIProgressBar;
using zarn::ui::UISprite;
using zarn::ui::UITexture;
using zarn::ui::UIWidget;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnGameUI::PartOf;

namespace {

// The name of a free icon slot: it sorts after every icon in use.
constexpr std::string_view kFreeSlotName = "9";

void SetWidgetAlpha(UIWidget* widget, float alpha) {
  if (widget) widget->SetAlpha(alpha);
}

}  // namespace

// Hiding goes through alpha and leaves the object active; a part the template lacks is skipped.
void HeroStatusInfoBar::Bar::SetAlpha(float alpha) const {
  if (SceneObject* o = object.Get()) SetWidgetAlpha(o->GetComponent<UIWidget>(), alpha);
}

Actor* HeroStatusInfoBar::CurrentActor() const { return _currentActor.Get(); }
// These three stay null until a set of bars has been chosen for an actor.
UIProgressBar* HeroStatusInfoBar::HpSlider() const { return _hpBar ? _hpBar->slider.Get() : nullptr; }
UIProgressBar* HeroStatusInfoBar::ShieldSlider() const { return _shieldBar ? _shieldBar->slider.Get() : nullptr; }
UIProgressBar* HeroStatusInfoBar::SuckCureSlider() const { return _suckCureBar ? _suckCureBar->slider.Get() : nullptr; }

bool HeroStatusInfoBar::IsBoss() const {
  const Actor* actor = _currentActor.Get();
  return actor && actor->Object().CompareTag("Boss");
}

void HeroStatusInfoBar::OnCreated() {
  SceneObject& root = Object();
  // An absent child leaves both handles empty, which the later writes test for.
  const auto bar = [&root](Bar& b, std::string_view name) {
    b.object = ZarnGameUI::FindPart(root, name);
    if (SceneObject* o = b.object.Get()) b.slider = o->GetComponent<UIProgressBar>();
  };
  bar(_playerHp, "PlayerHPBar");
  bar(_playerShield, "PlayerSheildBar");
  bar(_playerSuckCure, "PlayerSuckCureSheildBar");
  bar(_enemyHp, "EnemyHPBar");
  bar(_enemyShield, "EnemySheildBar");
  bar(_spellShield, "SpellSheildBar");
  bar(_enemySuckCure, "EnemySuckCureSheildBar");
  _widget = root.GetComponent<UIWidget>();
  _canSelectFlag = PartOf<UISprite>(root, "CanSelectFlag");
  _canSelectFlagtween = PartOf<zarn::ui::UITweener>(root, "CanSelectFlag");
  _buffIconGrid = PartOf<zarn::ui::UIGrid>(root, "BuffIconGrid");
  _buffIconGridWidget = PartOf<UIWidget>(root, "BuffIconGrid");
  _difficultEnemyFlag = PartOf<UIWidget>(root, "DifficultEnemyFlag");
  _teamNumber = PartOf<UILabel>(root, "TeamNumber");
  _teamTag = PartOf<UISprite>(root, "TeamTag");
  for (const Bar* b : {&_spellShield, &_playerShield, &_playerSuckCure, &_enemyShield, &_enemySuckCure}) b->SetAlpha(0);
  SetWidgetAlpha(_canSelectFlag.Get(), 0);
  SetWidgetAlpha(_difficultEnemyFlag.Get(), 0);
  SetWidgetAlpha(_teamNumber.Get(), 0);
  SetWidgetAlpha(_teamTag.Get(), 0);
  InitBuffIcon();
  // The listener keeps a handle rather than a bare this, so a click that outlives the bar does
  // nothing.
  zarn::ui::UIEventListener::Get(root).onClick = [self = zarn::engine::Handle<HeroStatusInfoBar>(this)](SceneObject&) {
    if (HeroStatusInfoBar* bar = self.Get()) bar->OnSelectFlagClicked();
  };
}

// Subscribed only while active, so a bar that is switched off does not react to the battle UI
// being shown or hidden.
void HeroStatusInfoBar::OnActivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.AddEventHandler(Events::SHOW_BATTLE_UI, EventHandler::Bind<&HeroStatusInfoBar::OnShowBattleUI>(this));
  center.AddEventHandler(Events::HIDE_BATTLE_UI, EventHandler::Bind<&HeroStatusInfoBar::OnHideBattleUI>(this));
}

void HeroStatusInfoBar::OnDeactivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  // Removal builds the handlers again from the same method and object as OnActivated, so the two
  // pairs must be kept alike.
  center.RemoveEventHandler(Events::SHOW_BATTLE_UI, EventHandler::Bind<&HeroStatusInfoBar::OnShowBattleUI>(this));
  center.RemoveEventHandler(Events::HIDE_BATTLE_UI, EventHandler::Bind<&HeroStatusInfoBar::OnHideBattleUI>(this));
}

void HeroStatusInfoBar::OnFirstFrame() {
  _mainCamera = SceneObject::Find("camera_main");
  // The template's scale has to be read before the zero is written, since each later "shown" state
  // goes back to _scale.
  _scale = GetTransform().LocalScale();
  GetTransform().SetLocalScale(Vector3::Zero());
  // RefreshStatusBarState only ever hides a Time bar, so its scale must be restored here or it
  // would stay at zero.
  if (_currentBarType == StatusBarType::Time) ConfigTimeProgress();
}

void HeroStatusInfoBar::SetScale(const Vector3& scale) {
  if (GetTransform().LocalScale() != scale) GetTransform().SetLocalScale(scale);
}

// Rebinds the bar and wipes what the previous actor left: the countdown, the target marker, the
// buff icons and the hidden state. The actor is stored first because IsBoss reads it further down.
// The set of the other side is faded out, so only one set is visible.
void HeroStatusInfoBar::InitStatusBarInfo(Actor& actor, StatusBarType type, float survivalTime) {
  _currentActor = &actor;
  _currentBarType = type;
  _survivalTime = survivalTime;
  _timeValue = 0;
  SetSelectFlagState(false);
  SetWidgetAlpha(_widget.Get(), 1);
  RemoveUsedIconTexture();
  _hpDisplayFlag = true;
  SetWidgetAlpha(_teamNumber.Get(), 0);
  SetWidgetAlpha(_teamTag.Get(), 0);
  if (actor.Side == BattleSide::Player) {
    _hpBar = &_playerHp;
    _shieldBar = &_playerShield;
    _suckCureBar = &_playerSuckCure;
    for (const Bar* b : {&_enemyHp, &_enemyShield, &_enemySuckCure}) b->SetAlpha(0);
    SetWidgetAlpha(_difficultEnemyFlag.Get(), 0);
    const ZarnGameUI::HudServerBattle& server = *ZarnGameUI::Hud::Services().Server;
    const BattleManager* manager = BattleManager::Instance.Get();
    // Team marks are for server-owned actors in an MPVE battle. Zero means none and leaves the
    // mark hidden as set above; a tag of 3 selects the sprite "tag3".
    if (manager && manager->CurrentBattleType() == BattleTypes::MPVE && server.IsServerActor(actor)) {
      const int team = server.GetTeamNumberByUID(server.OwnerUID(actor));
      if (UILabel* number = _teamNumber.Get(); number && team != 0) {
        number->SetText(std::to_string(team));
        number->SetAlpha(1);
      }
      const int tag = server.TeamTag(actor);
      if (UISprite* sprite = _teamTag.Get(); sprite && tag != 0) {
        sprite->spriteName = "tag" + std::to_string(tag);
        sprite->SetAlpha(1);
      }
    }
  } else {
    _hpBar = &_enemyHp;
    _shieldBar = &_enemyShield;
    _suckCureBar = &_enemySuckCure;
    for (const Bar* b : {&_playerHp, &_playerShield, &_playerSuckCure}) b->SetAlpha(0);
    // The cast gives null for a missing hero as well as for one of another class, and both hide
    // the flag.
    const auto* enemy = dynamic_cast<const EnemyHero*>(actor.GetHero().get());
    SetWidgetAlpha(_difficultEnemyFlag.Get(), enemy && enemy->MapEnemyItem()->DifficultLevel >= 1 ? 1.0f : 0.0f);
  }
  UIProgressBar* hp = _hpBar->slider.Get();
  // A boss shows neither health nor buff icons here; HudActorWidgets offers its buffs to the
  // battle panel first.
  if (IsBoss()) {
    if (hp) hp->SetValue(0);
    _hpBar->SetAlpha(0);
    SetWidgetAlpha(_buffIconGridWidget.Get(), 0);
  } else {
    Hero* hero = actor.GetHero().get();
    const float max = hero ? hero->MaxHP() : 0.0f;
    // The first fill is health over maximum alone: 60 of 80 gives 0.75. Shields enter with the
    // next RefreshHPProgressUI.
    if (hp) hp->SetValue(hero && max > 0 ? hero->HP() / max : 0.0f);
    _hpBar->SetAlpha(1);
    SetWidgetAlpha(_buffIconGridWidget.Get(), 1);
  }
  _shieldBar->SetAlpha(0);
}

// Fills the three stacked sliders with running sums, so each longer layer shows past the end of
// the shorter one. InitStatusBarInfo sets the actor and all three bar pointers together, which is
// why testing the hero and _hpBar covers the other two.
void HeroStatusInfoBar::RefreshHPProgressUI() {
  const Actor* actor = _currentActor.Get();
  Hero* hero = actor ? actor->GetHero().get() : nullptr;
  if (!hero || !_hpBar) return;
  const float s = hero->ShieldData.ShieldValue;
  const float h = hero->HP();
  const float c = hero->ShieldSuckCureData.ShieldValue;
  const float m = hero->MaxHP();
  const float t = s + h + c;
  // A hero without maximum health shows empty bars rather than dividing by 0.
  const float suckCure = m > 0 ? t / m : 0.0f;
  // With 100 maximum, 80 health, 30 shield and 10 suck-cure, t is 120 and becomes the scale:
  // shield 110/120, health 80/120. With 50 health, t is 90, the scale stays 100, and the values
  // are 0.9, 0.8 and 0.5.
  const float scale = suckCure > 1 ? t : m;
  const float shield = scale > 0 ? (s + h) / scale : 0.0f;
  const float health = scale > 0 ? h / scale : 0.0f;
  if (UIProgressBar* bar = _suckCureBar->slider.Get()) bar->SetValue(suckCure);
  if (UIProgressBar* bar = _shieldBar->slider.Get()) bar->SetValue(shield);
  if (UIProgressBar* bar = _hpBar->slider.Get()) bar->SetValue(health);
}

// Sets the fills first, then shows each shield layer only while it holds a value. A boss is left
// alone, as its bars were hidden at set-up.
void HeroStatusInfoBar::SetSheildProgressValue() {
  if (IsBoss() || !_hpBar) return;
  const Actor* actor = _currentActor.Get();
  const Hero* hero = actor ? actor->GetHero().get() : nullptr;
  if (!hero) return;
  RefreshHPProgressUI();
  const bool shielded = hero->ShieldData.ShieldValue != 0;
  _shieldBar->SetAlpha(shielded ? 1.0f : 0.0f);
  if (UIProgressBar* bar = _shieldBar->slider.Get(); bar && shielded) {
    // The look follows the shield's type: 1 takes "shield", other values "spell_shield". The cast
    // skips a foreground that is not a sprite.
    if (auto* sprite = dynamic_cast<UISprite*>(bar->Foreground()))
      sprite->spriteName = hero->ShieldData.ShieldType == 1 ? "shield" : "spell_shield";
  }
  _suckCureBar->SetAlpha(hero->ShieldSuckCureData.ShieldValue != 0 ? 1.0f : 0.0f);
}

// Takes effect at once, and the flag keeps it so: for an HP bar RefreshStatusBarState decides the
// scale again each frame and would otherwise undo a hide.
void HeroStatusInfoBar::HPDisplay(bool flag) {
  _hpDisplayFlag = flag;
  _deltaTime = 0;
  SetScale(flag ? _scale : Vector3::Zero());
}

void HeroStatusInfoBar::ConfigTimeProgress() {
  SetScale(_scale);
  _hpBar = &_enemyHp;
}

void HeroStatusInfoBar::ConfigStatusBarInfo() {
  if (_currentBarType == StatusBarType::Time) ConfigTimeProgress();
}

// Writes before it advances the clock, so the first value is a full bar. After 2.5 of 10 seconds
// it sets 0.75; past the end the clamp holds it at 0, and a survival time of 0 gives an empty bar.
void HeroStatusInfoBar::SetTimeProgressValue() {
  if (UIProgressBar* bar = _hpBar ? _hpBar->slider.Get() : nullptr) {
    bar->SetValue(_survivalTime > 0 ? std::clamp((_survivalTime - _timeValue) / _survivalTime, 0.0f, 1.0f) : 0.0f);
  }
  _timeValue += zarn::engine::Time::DeltaTime();
}

// An HP bar is visible only while its actor is in the checkpoint battle and HPDisplay has not
// hidden it. A bar of type None is left untouched.
void HeroStatusInfoBar::RefreshStatusBarState() {
  const Actor* actor = _currentActor.Get();
  if (!actor) return;
  if (_currentBarType == StatusBarType::HP) {
    const bool shown = actor->State == Actor::States::InCheckPointBattle && _hpDisplayFlag;
    SetScale(shown ? _scale : Vector3::Zero());
  } else if (_currentBarType == StatusBarType::Time) {
    if (actor->State == Actor::States::Dead || actor->State == Actor::States::Dying) SetScale(Vector3::Zero());
    SetTimeProgressValue();
  }
}

// Can be called repeatedly with true: _selectFlagOn lets only the change from off to on restart
// the tween, which would otherwise jump back to its beginning on each call.
void HeroStatusInfoBar::SetSelectFlagState(bool state) {
  UISprite* flag = _canSelectFlag.Get();
  if (!state) {
    _selectFlagOn = false;
    SetWidgetAlpha(flag, 0);
    return;
  }
  if (_selectFlagOn) return;
  _selectFlagOn = true;
  if (zarn::ui::UITweener* tween = _canSelectFlagtween.Get()) {
    tween->ResetToBeginning();
    tween->PlayForward();
  }
  SetWidgetAlpha(flag, 1);
}

// Copies the camera's rotation so the bar faces the view. In mode B this happens on every call;
// otherwise the timer spaces it out. With calls 0.04 seconds apart the timer reads 0, 0.04, 0.08,
// 0.12, so the fourth call turns the bar.
void HeroStatusInfoBar::SetRotation() {
  const bool modeB = Actor::Services().Battle->IsBattleModeB();
  const float interval = modeB ? 0.0f : _rotateInterval;
  if (_rotateTimer >= interval) {
    if (const SceneObject* camera = _mainCamera.Get()) GetTransform().SetRotation(camera->GetTransform().Rotation());
    _rotateTimer = 0;
  }
  if (!modeB) _rotateTimer += zarn::engine::Time::DeltaTime();
}

// A click picks this actor only while a skill target is being chosen, outside the guide, and if
// the actor can be chosen.
void HeroStatusInfoBar::OnSelectFlagClicked() {
  ActorBattleServices& battle = *Actor::Services().Battle;
  Actor* actor = _currentActor.Get();
  if (!actor || !battle.InBattle() || battle.IsInChooseTargetGuide() || !battle.IsChoosingTarget() || !actor->CanBeChoosed)
    return;
  battle.EndChooseSkillTarget(*actor);
}

// --- buff icons

void HeroStatusInfoBar::FreeSlot(BuffIconData icon) {
  // Takes the icon by value, so callers move it in and then drop the emptied element from their
  // own list. Texture and label are switched off here, but the picture path stays.
  if (UITexture* texture = icon.Texture.Get()) {
    texture->Object().SetName(std::string(kFreeSlotName));
    texture->SetEnabled(false);
  }
  if (UILabel* label = icon.LayerCount.Get()) label->SetEnabled(false);
  _buffUnUsedTextureList.push_back(std::move(icon));
}

// Both lists are rebuilt from the grid's children, so the number of slots is the template's. The
// count never changes afterwards: slots only move between the lists.
void HeroStatusInfoBar::InitBuffIcon() {
  _buffIconTextureList.clear();
  _buffUnUsedTextureList.clear();
  const zarn::ui::UIGrid* grid = _buffIconGrid.Get();
  if (!grid) return;
  const auto& slots = grid->Object().Children();
  _buffIconTextureList.reserve(slots.size());
  _buffUnUsedTextureList.reserve(slots.size());
  for (SceneObject* slot : slots) {
    BuffIconData icon;
    icon.Texture = slot->GetComponent<UITexture>();
    icon.LayerCount = PartOf<UILabel>(*slot, "LayerCount");
    FreeSlot(std::move(icon));
  }
}

void HeroStatusInfoBar::RemoveUsedIconTexture() {
  for (BuffIconData& icon : _buffIconTextureList) FreeSlot(std::move(icon));
  _buffIconTextureList.clear();
  // Runs over slots that were already free too, so no picture path from an earlier actor remains
  // in any of them.
  for (const BuffIconData& icon : _buffUnUsedTextureList) {
    if (UITexture* texture = icon.Texture.Get()) {
      texture->texture.clear();
      texture->SetEnabled(false);
      texture->Object().SetName(std::string(kFreeSlotName));
    }
  }
}

// An icon is identified by buff key and icon index together, so one buff can own several icons. A
// match only has its layer count rewritten and keeps its place; otherwise a slot is taken from the
// free list or, failing that, from an icon in use. A grid without slots shows nothing.
void HeroStatusInfoBar::ShowBuffIcon(int buffKey, std::string_view path, float time, int layerCount, int iconIndex) {
  const auto showLayers = [layerCount](const BuffIconData& icon) {
    // A single layer shows no number.
    if (UILabel* label = icon.LayerCount.Get()) label->SetText(layerCount > 1 ? std::to_string(layerCount) : std::string());
  };
  bool found = false;
  for (const BuffIconData& icon : _buffIconTextureList) {
    if (icon.BuffKey == buffKey && icon.BuffIconIndex == iconIndex) {
      showLayers(icon);
      found = true;
    }
  }
  if (found) return;
  BuffIconData icon;
  if (!_buffUnUsedTextureList.empty()) {
    icon = std::move(_buffUnUsedTextureList.front());
    _buffUnUsedTextureList.erase(_buffUnUsedTextureList.begin());
  } else if (!_buffIconTextureList.empty()) {
    // Every slot is in use: the icon that runs out first gives its slot up
    // (the earliest in the list on a tie).
    const auto earliest = std::min_element(_buffIconTextureList.begin(), _buffIconTextureList.end(),
                                           [](const BuffIconData& a, const BuffIconData& b) {
                                             return a.InvalidationTime < b.InvalidationTime;
                                           });
    // Moved out before the erase, which would destroy the element and lose its handles.
    icon = std::move(*earliest);
    _buffIconTextureList.erase(earliest);
  } else {
    return;
  }
  icon.BuffKey = buffKey;
  icon.BuffIconIndex = iconIndex;
  // Added up in double because a large count of seconds in a float would swallow the fractions of
  // the buff's time.
  icon.InvalidationTime = static_cast<double>(ZarnGameUI::Hud::Services().View->ServerTimeStamp()) + time;
  if (UITexture* texture = icon.Texture.Get()) {
    texture->texture.assign(path);
    texture->SetEnabled(true);
  }
  showLayers(icon);
  if (UILabel* label = icon.LayerCount.Get()) label->SetEnabled(true);
  // Appending keeps the list in the order of showing, which RefreshBuffIcon turns into names.
  _buffIconTextureList.push_back(std::move(icon));
  RefreshBuffIcon();
}

// Drops each icon of the key whatever its index, then renames the rest so that no gap is left in
// the grid.
void HeroStatusInfoBar::RemoveBuffIcon(int buffKey) {
  for (auto it = _buffIconTextureList.begin(); it != _buffIconTextureList.end();) {
    if (it->BuffKey != buffKey) {
      ++it;
      continue;
    }
    FreeSlot(std::move(*it));
    it = _buffIconTextureList.erase(it);
  }
  RefreshBuffIcon();
}

void HeroStatusInfoBar::RefreshBuffIcon() {
  // The icon shown last is named lowest, so the grid's name order puts the
  // newest first and the free slots ("9") last.
  const int n = static_cast<int>(_buffIconTextureList.size());
  // With BuffIconCount 8, three icons are named "8", "7" and "6", and the last one shown comes
  // first. The order is by text, so the numbers must stay single digits below "9": "10" would sort
  // ahead of "9".
  for (int i = 0; i < n; ++i) {
    if (UITexture* texture = _buffIconTextureList[static_cast<std::size_t>(i)].Texture.Get())
      texture->Object().SetName(std::to_string(BuffIconCount - i));
  }
  if (zarn::ui::UIGrid* grid = _buffIconGrid.Get()) grid->Reposition();
}

}  // namespace ZarnGamePlay
