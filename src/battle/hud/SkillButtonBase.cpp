/*
 * Holds what a skill button needs whatever its states are: the widget references, the bound skill
 * with its ids, press timing, event matching and the operate hint. Deserialize reads the paths
 * that OnCreated binds, and BindSkill stores the ids that Post and the match checks use. The hint
 * effect is requested from the pool and may arrive after it is no longer wanted, so a counter, a
 * flag and a handle together decide when it goes back.
 */
#include "battle/hud/SkillButtonBase.h"

#include "battle/actors/Actor.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "battle/hud/CountDownLabel.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::SceneObject;
using ZarnGamePlay::Actor;
using ZarnNotification::ArgKeys;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

void SkillButtonBase::Deserialize(const zarn::io::Json& fields) { paths_.Read(fields); }

void SkillButtonBase::OnCreated() {
  BindRef("SkillIcon", SkillIcon);
  BindRef("SkillCDCircle", SkillCDCircle);
  BindRef("SkillCDCover", SkillCDCover);
  BindRef("DisableCover", DisableCover);
  BindRef("SlienceCover", SlienceCover);
  BindRef("TriggerParticleFx", TriggerParticleFx);
  BindRef("CountDownWidget", CountDownWidget);
  BindRef("JobIcon", JobIcon);
  BindRef("TweenFillPress", TweenFillPress);
  if (CountDownWidget) _countDownLable = CountDownWidget->Object().GetComponent<CountDownLabel>();
}

void SkillButtonBase::OnDeactivated() { subscriptions_.Release(); }

void SkillButtonBase::BindSkill(std::shared_ptr<ZarnGamePlay::Skill> skill) {
  // The skill must not be null, as its ids are read right away.
  _skill = std::move(skill);
  _actorId = _skill->ActorId;
  SkillId = _skill->ItemID();
  _operateHintCounter = 0;
}

Actor* SkillButtonBase::ActorOfSkill() const {
  const BattleManager* manager = Manager();
  return manager ? manager->GetActorByActorId(_actorId) : nullptr;
}

void SkillButtonBase::SetFill(zarn::ui::UISprite* sprite, float fill) {
  if (sprite) sprite->SetFillAmount(fill);
}

bool SkillButtonBase::Patrolling() {
  // Without a manager this is false, so callers still need their own check for one.
  const BattleManager* manager = Manager();
  return manager && manager->Services().Client->CurrentState() == ZarnGamePlay::BattleStates::Patrolling;
}

// --- presses

void SkillButtonBase::OnPress(bool pressed) {
  _isPress = pressed;
  if (pressed) {
    // Reset at the press and kept at the release, so OnClick can still tell a tap from a long
    // press.
    _pressTime = 0;
    return;
  }
  SetActive(TweenFillPress, false);
  Services().CloseTipPanel(kSkillTips);
}

void SkillButtonBase::PlayPressFill() {
  if (!TweenFillPress) return;
  TweenFillPress->Object().SetActive(true);
  TweenFillPress->ResetToBeginning();
  TweenFillPress->PlayForward();
}

void SkillButtonBase::TweenFillPressFinished() {
  // Puts the press just past the limit, so OnClick ignores its release and OnFrame doesn't start
  // the fill again while the finger stays down.
  _pressTime = kLongPress + 0.01f;
  SetActive(TweenFillPress, false);
  const zarn::engine::Vector3 at = GetTransform().Position();
  // The panel gets the skill's id and the button's position as one text, such as "1,2,0".
  Services().ShowTipPanel(kSkillTips, {SkillId, fmt::format("{},{},{}", at.x, at.y, at.z)});
}

void SkillButtonBase::OnMessage(std::string_view message) {
  if (message == "TweenFillPressFinished") TweenFillPressFinished();
}

// --- events and count-downs

bool SkillButtonBase::MatchesSkill(const ZarnEventArgs* e) const {
  const int* skillId = e ? e->Data().Get(ArgKeys::skillId) : nullptr;
  const int* actorId = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
  // Both ids are needed, since the same skill may belong to several actors. A match also proves
  // that e and _skill aren't null, which callers rely on.
  return _skill && skillId && actorId && *skillId == SkillId && *actorId == _skill->ActorId;
}

void SkillButtonBase::Post(std::string_view event) const {
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::skillId, SkillId);
  // The arguments live on this stack frame, so a handler must not keep a pointer to them.
  args.Data().Add(ArgKeys::actorId, _actorId);
  NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
}

void SkillButtonBase::StartCoolDownText(float seconds) {
  if (_countDownLable) _countDownLable->StartCountDown(seconds, CountDownLabel::CountDownType::ShowSecondsType, true);
}

void SkillButtonBase::StopCountDown() {
  if (_countDownLable) _countDownLable->StopCountDown();
}

// --- the operate hint

void SkillButtonBase::OnSkillButtonOperateHint(const std::any*, ZarnEventArgs* e) {
  const bool* start = e ? e->Data().Get(ArgKeys::isHintStart) : nullptr;
  const std::vector<int>* strategy = e ? e->Data().Get(ArgKeys::strategy) : nullptr;
  if (!start || !strategy || !_skill) return;
  // Stored before the strategy check, because the pool's callback reads it to see whether the hint
  // is still wanted.
  _needOperateHint = *start;
  const auto& own = _skill->Item->Strategy;
  // The hint concerns this skill if it shares at least one strategy value with the event: {1, 4}
  // and {4, 7} match through 4.
  const bool counters = std::any_of(own.begin(), own.end(), [strategy](int value) {
    return std::find(strategy->begin(), strategy->end(), value) != strategy->end();
  });
  if (!counters) return;
  const Actor* owner = Owner.Get();
  if (!(_needOperateHint && CanShowOperateHint() && owner && !owner->IsDead())) {
    PutBackOperateHint();
    return;
  }
  // Only the first start asks for an effect; later ones just raise the count, and each needs its
  // own stop.
  if (_operateHintCounter++ > 0) return;
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  if (!pool) return;
  const zarn::engine::Handle<SkillButtonBase> self(this);
  pool->InstantiateTemplate(
      [self](SceneObject* effect) {
        // Checked again on arrival: if the button is gone, the effect goes straight back to the
        // pool.
        SkillButtonBase* button = self.Get();
        if (!effect) return;
        if (!button) {
          if (auto* p = ZarnGamePlay::PoolManager::Instance.Get()) p->Store(effect, 0);
          return;
        }
        button->_operateHintSceneObject = zarn::engine::Handle<SceneObject>(effect);
        // A stop came while the effect was loading. It lowered the count from 1 to 0 with nothing
        // to return yet, so the effect is handed back now.
        if (!button->_needOperateHint) {
          button->PutBackOperateHint();
          return;
        }
        effect->SetParent(&button->Object(), false);
        effect->GetTransform().SetLocalPosition(zarn::engine::Vector3::Zero());
        effect->GetTransform().SetLocalScale(zarn::engine::Vector3::One());
      },
      kOperateHintPath, GetTransform().Position(), zarn::engine::Quaternion::Identity(), &Object(), true);
}

void SkillButtonBase::PutBackOperateHint() {
  // Never below 0, so a stop without a start doesn't swallow the next start. After two starts the
  // first call leaves 1 and keeps the effect; the second stores it.
  _operateHintCounter = std::max(0, _operateHintCounter - 1);
  SceneObject* effect = _operateHintSceneObject.Get();
  if (!effect || _operateHintCounter != 0) return;
  if (auto* pool = ZarnGamePlay::PoolManager::Instance.Get()) pool->Store(effect, 0);
  // Dropped because the pool may hand the same object to another user.
  _operateHintSceneObject = {};
}

}  // namespace ZarnGameUI
