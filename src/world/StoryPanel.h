#pragma once
// The story panel: performs each story command. A dialogue line shows its
// speaker beside the text with a name plate on the speaker's side and types
// the localised text out; guide and narration lines use their own boxes; the
// next button, the skip button and the battle actions of a story are started
// from here. After each dialogue, guide or aside line the emoticon label of
// the story label makes room for the line's picture markers ("%p<name>$"),
// with the pictures hidden. A touch on the mask or the next button, and the skip button, go
// to the story player (bound by the player).
//
// Fields (paths below the panel): "StoryLabel", "NameLabelRight",
// "NameLabelLeft", "Mask", "Arrow", "Arrow2", "Panel1", "Panel2", "Panel3",
// "GuideLabel", "AsideLabel", "SkipButton", "NextButton", "NextButtonTexture",
// "SkipLabel", "ContinueLabel", "Name".
#include "world/StoryCommand.h"

#include "ui/TemplatePanel.h"

#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <array>
#include <memory>
#include <string>

namespace zarn::ui {
class TypewriterEffect;
class UIEmotionLabel;
class UILabel;
class UISprite;
}  // namespace zarn::ui

namespace ZarnGamePlay {

class Actor;
class StoryCharactersPool;
class StoryCommandManager;
class StoryServices;

class StoryPanel : public ZarnGameUI::TemplatePanel {
public:
  static constexpr float kRightLabelX = -650.0f;
  static constexpr float kRightArrowX = 260.0f;
  static constexpr float kLeftLabelX = -275.0f;
  static constexpr float kLeftArrowX = 640.0f;
  static constexpr const char* kVanishEffect = "ZarnTemplates/Auxiliary/AvatarDisappearEffect.template";

  zarn::ui::UILabel* StoryLabel = nullptr;
  zarn::ui::UILabel* NameLabelRight = nullptr;
  zarn::ui::UILabel* NameLabelLeft = nullptr;
  zarn::engine::SceneObject* Mask = nullptr;
  zarn::ui::UISprite* Arrow = nullptr;
  zarn::ui::UISprite* Arrow2 = nullptr;
  zarn::engine::SceneObject* Panel1 = nullptr;
  zarn::engine::SceneObject* Panel2 = nullptr;
  zarn::engine::SceneObject* Panel3 = nullptr;
  zarn::ui::UILabel* GuideLabel = nullptr;
  zarn::ui::UILabel* AsideLabel = nullptr;
  zarn::engine::SceneObject* SkipButton = nullptr;
  zarn::engine::SceneObject* NextButton = nullptr;
  zarn::ui::UISprite* NextButtonTexture = nullptr;
  zarn::ui::UILabel* SkipLabel = nullptr;
  zarn::ui::UILabel* ContinueLabel = nullptr;
  zarn::ui::UILabel* Name = nullptr;

  // Called by the player once it has made the panel: the player that owns
  // it and what both use of the client; binds the widgets and sets the captions.
  void Attach(StoryCommandManager& player, std::shared_ptr<StoryServices> services);

  void OnStoryExecute(StoryCommand& command);
  void SetLabelPosition(const StoryCommand& command);
  void ShowAndHideOther(const StoryCommand& command);
  void SetArrow(bool state);
  void SetCanSkip(bool state);
  void DeleteLabelText();
  // Shows the arrows; bound to the end of typing.
  void OnFinished();

  // Whether one of the three labels is still typing (or about to start).
  [[nodiscard]] bool IsTyping() const;
  // Shows every label's whole text at once.
  void FinishTypewriters();

  void Deserialize(const zarn::io::Json& fields) override;
  void OnCreated() override;

private:
  struct Paths {
    std::string story, nameRight, nameLeft, mask, arrow, arrow2, panel1, panel2, panel3, guide, aside, skip, next,
        nextTexture, skipLabel, continueLabel, name;
  };

  void BindWidgets();
  [[nodiscard]] zarn::ui::TypewriterEffect* TypewriterOf(zarn::ui::UILabel* label) const;
  // Fills the guide or the aside label.
  void FillLabel(zarn::ui::UILabel* label, const StoryCommand& command);
  // The story label's emoticon markers make room for their pictures, hidden.
  void RefreshEmotionLabel();
  void StartTyping(const StoryCommand& command);
  void HideActorsOfMonster(int monsterId);
  zarn::engine::Routine OnHideActor(zarn::engine::Handle<Actor> actor);

  Paths paths_;
  StoryCharactersPool* _charactersPool = nullptr;
  zarn::ui::TypewriterEffect* _typewriterEffect = nullptr;
  // The emoticon label of StoryLabel (null when it has none).
  zarn::ui::UIEmotionLabel* _uiEmotionLabel = nullptr;
  // Restarted and not yet begun: it types from its next frame.
  mutable zarn::ui::TypewriterEffect* pendingTypewriter_ = nullptr;
  zarn::engine::Handle<StoryCommandManager> player_;
  std::shared_ptr<StoryServices> services_;
  bool hooked_ = false;
};

}  // namespace ZarnGamePlay
