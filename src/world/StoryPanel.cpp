#include "world/StoryPanel.h"

#include "world/StoryCharactersPool.h"
#include "world/StoryCommandManager.h"
#include "world/StoryServices.h"

#include "battle/actors/Actor.h"
#include "ui/PanelWidgets.h"

#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/TypewriterEffect.h"
#include "platform/ui/UIEmotionLabel.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::ui::TypewriterEffect;
using zarn::ui::UILabel;

ZARN_COMPONENT(StoryPanel);

namespace {

constexpr float kHideActorWait = 2.4f;
constexpr float kHideActorShrink = 0.15f;
constexpr float kVanishEffectKeep = 5.0f;

void SetActive(SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

void SetText(UILabel* label, std::string text) {
  if (label) label->SetText(std::move(text));
}

// Keeps y, sets x, and z 0.
void PlaceAtX(zarn::ui::UIWidget* widget, float x) {
  if (!widget) return;
  zarn::engine::Transform& t = widget->Object().GetTransform();
  t.SetLocalPosition(Vector3(x, t.LocalPosition().y, 0.0f));
}

bool IsFriend(int roleClass) { return roleClass == 1 || roleClass == 4; }

}  // namespace

void StoryPanel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "StoryPanel");
  f.Read("StoryLabel", paths_.story);
  f.Read("NameLabelRight", paths_.nameRight);
  f.Read("NameLabelLeft", paths_.nameLeft);
  f.Read("Mask", paths_.mask);
  f.Read("Arrow", paths_.arrow);
  f.Read("Arrow2", paths_.arrow2);
  f.Read("Panel1", paths_.panel1);
  f.Read("Panel2", paths_.panel2);
  f.Read("Panel3", paths_.panel3);
  f.Read("GuideLabel", paths_.guide);
  f.Read("AsideLabel", paths_.aside);
  f.Read("SkipButton", paths_.skip);
  f.Read("NextButton", paths_.next);
  f.Read("NextButtonTexture", paths_.nextTexture);
  f.Read("SkipLabel", paths_.skipLabel);
  f.Read("ContinueLabel", paths_.continueLabel);
  f.Read("Name", paths_.name);
}

void StoryPanel::BindWidgets() {
  SceneObject& self = Object();
  using ZarnGameUI::BindWidget;
  using ZarnGameUI::WidgetObject;
  BindWidget(self, paths_.story, StoryLabel);
  BindWidget(self, paths_.nameRight, NameLabelRight);
  BindWidget(self, paths_.nameLeft, NameLabelLeft);
  if (!Mask) Mask = WidgetObject(self, paths_.mask);
  BindWidget(self, paths_.arrow, Arrow);
  BindWidget(self, paths_.arrow2, Arrow2);
  if (!Panel1) Panel1 = WidgetObject(self, paths_.panel1);
  if (!Panel2) Panel2 = WidgetObject(self, paths_.panel2);
  if (!Panel3) Panel3 = WidgetObject(self, paths_.panel3);
  BindWidget(self, paths_.guide, GuideLabel);
  BindWidget(self, paths_.aside, AsideLabel);
  if (!SkipButton) SkipButton = WidgetObject(self, paths_.skip);
  if (!NextButton) NextButton = WidgetObject(self, paths_.next);
  BindWidget(self, paths_.nextTexture, NextButtonTexture);
  BindWidget(self, paths_.skipLabel, SkipLabel);
  BindWidget(self, paths_.continueLabel, ContinueLabel);
  BindWidget(self, paths_.name, Name);
  _uiEmotionLabel = StoryLabel ? StoryLabel->Object().GetComponent<zarn::ui::UIEmotionLabel>() : nullptr;
}

void StoryPanel::OnCreated() { BindWidgets(); }

void StoryPanel::RefreshEmotionLabel() {
  if (_uiEmotionLabel) _uiEmotionLabel->ShowEmotionLabel(false);
}

void StoryPanel::Attach(StoryCommandManager& player, std::shared_ptr<StoryServices> services) {
  BindWidgets();
  player_ = Handle<StoryCommandManager>(&player);
  services_ = services ? std::move(services) : std::make_shared<StoryServices>();
  _charactersPool = player.CharactersPool();
  if (!hooked_) {
    hooked_ = true;
    for (UILabel* label : {StoryLabel, GuideLabel, AsideLabel}) {
      TypewriterEffect* typewriter = TypewriterOf(label);
      if (!typewriter) continue;
      typewriter->onFinished.emplace_back([self = Handle<StoryPanel>(this), typewriter] {
        StoryPanel* panel = self.Get();
        if (!panel) return;
        if (panel->pendingTypewriter_ == typewriter) panel->pendingTypewriter_ = nullptr;
        panel->OnFinished();
      });
    }
  }
  SetText(SkipLabel, services_->LocalText("ui_story_skip"));
  SetText(ContinueLabel, services_->LocalText("ui_story_continue"));
  SetText(Name, services_->LocalText("ui_story_name"));
}

TypewriterEffect* StoryPanel::TypewriterOf(UILabel* label) const {
  return label ? label->Object().GetComponent<TypewriterEffect>() : nullptr;
}

bool StoryPanel::IsTyping() const {
  for (UILabel* label : {StoryLabel, GuideLabel, AsideLabel}) {
    if (const TypewriterEffect* typewriter = TypewriterOf(label); typewriter && typewriter->IsActive()) return true;
  }
  // A restarted typewriter whose label is hidden never starts: it holds nothing up.
  return pendingTypewriter_ && pendingTypewriter_->IsActiveAndEnabled();
}

void StoryPanel::FinishTypewriters() {
  for (UILabel* label : {StoryLabel, GuideLabel, AsideLabel}) {
    if (TypewriterEffect* typewriter = TypewriterOf(label)) typewriter->Finish();
  }
}

void StoryPanel::OnStoryExecute(StoryCommand& command) {
  SetActive(Mask, true);
  SetActive(NextButton, false);
  command.IsExcuted = true;
  StoryCommandManager* player = player_.Get();
  switch (command.Type) {
    case StoryCommandType::Dialog:
      SetLabelPosition(command);
      break;
    case StoryCommandType::PlaySound:
      if (_charactersPool) _charactersPool->PlayStoryAudio(command);
      break;
    case StoryCommandType::Animation:
      if (command.IsInScene) {
        for (Actor* actor : services_->ActorsOfMonster(command.ID)) {
          if (!actor) continue;
          const auto animators = actor->Object().GetComponentsInChildren<zarn::engine::Animator>(true);
          if (!animators.empty()) animators.front()->SetTrigger(command.Animation);
        }
      } else if (_charactersPool) {
        _charactersPool->ShowCharacter(command);
        _charactersPool->PlayerCharacterAnimation(command);
      }
      break;
    case StoryCommandType::Create:
      services_->InsertAvatarToBattle(command.ItemIDs, command.NPCPositionOffsets);
      break;
    case StoryCommandType::SplashScreen:
      services_->SplashScreenInBattle(command.Duration);
      break;
    case StoryCommandType::FlashToNextBattle:
      services_->FlashBattleToNextWaypoint();
      break;
    case StoryCommandType::StartNextBattleSection:
      services_->ReadyToSetPlayerToNextBattle();
      break;
    case StoryCommandType::StartCheckPointBattle:
      services_->AllActorsStartCheckPointBattle();
      break;
    case StoryCommandType::HideStroyDialog:
      if (player) player->HideStoryDialog();
      break;
    case StoryCommandType::GuideDialog:
      FillLabel(GuideLabel, command);
      if (!command.Audio.empty()) services_->PlayGuideVoice(command.Audio);
      RefreshEmotionLabel();
      break;
    case StoryCommandType::AsideDialog:
      SetActive(Mask, false);
      FillLabel(AsideLabel, command);
      if (_charactersPool) _charactersPool->PlayStoryAudio(command);
      RefreshEmotionLabel();
      break;
    case StoryCommandType::ShowNextButton:
      SetActive(Mask, false);
      if (_charactersPool) _charactersPool->HideCharacters();
      if (player) player->HideScenePanel();
      ShowAndHideOther(command);
      if (NextButtonTexture) NextButtonTexture->spriteName = command.ButtonTexture;
      break;
    case StoryCommandType::HideCharacterInScene:
      HideActorsOfMonster(command.ID);
      break;
    case StoryCommandType::PauseBGM:
      services_->PauseBgMusic();
      break;
    case StoryCommandType::PlayBGM:
      services_->PlayBgMusic();
      break;
    default:  // Movement and values outside the table do nothing
      break;
  }
}

void StoryPanel::StartTyping(const StoryCommand& command) {
  if (!_typewriterEffect) return;
  if (command.IsUseTypewriter) {
    _typewriterEffect->SetEnabled(true);
    _typewriterEffect->ResetToBeginning();
    pendingTypewriter_ = _typewriterEffect;
  } else {
    // Switched off, so that it does not take the line up again on its next frame.
    _typewriterEffect->Finish();
    _typewriterEffect->SetEnabled(false);
    if (pendingTypewriter_ == _typewriterEffect) pendingTypewriter_ = nullptr;
    OnFinished();
  }
}

void StoryPanel::SetLabelPosition(const StoryCommand& command) {
  _typewriterEffect = TypewriterOf(StoryLabel);
  if (_charactersPool) _charactersPool->ShowCharacter(command);
  const auto speaker = services_->FindSpeaker(command.ID);
  const std::string key = speaker && IsFriend(speaker->RoleClass) ? "ui_story_friendName" : "ui_story_enemyName";
  const std::string plate =
      speaker ? services_->LocalText(key, {speaker->Name, speaker->CharacterName}) : services_->LocalText(key, {"", ""});
  const bool right = command.Dir == StoryCommand::Direction::RIGHT;
  UILabel* shown = right ? NameLabelRight : NameLabelLeft;
  UILabel* hidden = right ? NameLabelLeft : NameLabelRight;
  if (hidden) hidden->Object().SetActive(false);
  if (shown) {
    shown->Object().SetActive(true);
    shown->SetText(plate);
  }
  if (_typewriterEffect) _typewriterEffect->Finish();
  PlaceAtX(StoryLabel, right ? kRightLabelX : kLeftLabelX);
  PlaceAtX(Arrow, right ? kRightArrowX : kLeftArrowX);
  SetArrow(false);
  SetText(StoryLabel, services_->LocalText(command.Content));
  ShowAndHideOther(command);
  StartTyping(command);
  if (StoryCommandManager* player = player_.Get()) player->ShowStoryDialog();
  if (_charactersPool) _charactersPool->PlayStoryAudio(command);
  RefreshEmotionLabel();
}

void StoryPanel::FillLabel(UILabel* label, const StoryCommand& command) {
  _typewriterEffect = TypewriterOf(label);
  if (_charactersPool) _charactersPool->HideCharacters();
  if (StoryCommandManager* player = player_.Get()) player->HideScenePanel();
  if (_typewriterEffect) _typewriterEffect->Finish();
  SetArrow(false);
  SetText(label, services_->LocalText(command.Content));
  ShowAndHideOther(command);
  StartTyping(command);
}

void StoryPanel::ShowAndHideOther(const StoryCommand& command) {
  const auto type = command.Type;
  if (type != StoryCommandType::Dialog && type != StoryCommandType::GuideDialog && type != StoryCommandType::AsideDialog &&
      type != StoryCommandType::ShowNextButton) {
    return;
  }
  SetActive(Panel1, type == StoryCommandType::Dialog);
  SetActive(Panel2, type == StoryCommandType::GuideDialog);
  SetActive(Panel3, type == StoryCommandType::AsideDialog);
  SetActive(NextButton, type == StoryCommandType::ShowNextButton);
}

void StoryPanel::SetArrow(bool state) {
  for (zarn::ui::UISprite* arrow : {Arrow, Arrow2}) {
    if (arrow) arrow->SetAlpha(state ? 1.0f : 0.0f);
  }
}

void StoryPanel::SetCanSkip(bool state) { SetActive(SkipButton, state); }

void StoryPanel::DeleteLabelText() {
  for (UILabel* label : {GuideLabel, StoryLabel, AsideLabel, NameLabelRight, NameLabelLeft}) SetText(label, "");
  SetArrow(false);
  SetActive(Panel1, false);
  SetActive(Panel2, false);
  SetActive(Panel3, false);
}

void StoryPanel::OnFinished() { SetArrow(true); }

void StoryPanel::HideActorsOfMonster(int monsterId) {
  for (Actor* actor : services_->ActorsOfMonster(monsterId)) {
    if (!actor) continue;
    services_->TakeEffect(kVanishEffect, actor->Object().GetTransform().Position(),
                          [self = Handle<StoryPanel>(this), target = Handle<Actor>(actor)](SceneObject* effect) {
                            StoryPanel* panel = self.Get();
                            if (!panel) return;
                            panel->StartRoutine(panel->OnHideActor(target));
                            panel->services_->StoreEffect(effect, kVanishEffectKeep);
                          });
  }
}

zarn::engine::Routine StoryPanel::OnHideActor(Handle<Actor> actor) {
  co_await zarn::engine::WaitSeconds(kHideActorWait);
  Actor* a = actor.Get();
  SceneObject* avatar = a ? a->Avatar() : nullptr;
  if (avatar) {
    zarn::engine::Transform& t = avatar->GetTransform();
    const Vector3 from = t.LocalScale();
    const Vector3 to(0.0f, from.y, 0.0f);
    for (float elapsed = 0.0f; elapsed < kHideActorShrink;) {
      co_await zarn::engine::WaitFrame();
      elapsed += zarn::engine::Time::DeltaTime();
      const float k = zarn::engine::Mathf::Clamp01(elapsed / kHideActorShrink);
      if (Actor* still = actor.Get(); still && still->Avatar()) {
        still->Avatar()->GetTransform().SetLocalScale(Vector3(from.x + (to.x - from.x) * k, from.y, from.z + (to.z - from.z) * k));
      }
    }
  } else {
    co_await zarn::engine::WaitSeconds(kHideActorShrink);
  }
  if (Actor* still = actor.Get()) still->Object().SetActive(false);
}

}  // namespace ZarnGamePlay
