#pragma once
// What the story player and its panel use of the rest of the client: the
// records, the asset loads, the battle (its stand-by, its state, the battle
// actions a story holds, the actors of a monster id and the battle panel), the
// audio, the loading circle, and the on-screen-display layer with its light
// rigs. The defaults reach the battle, the records, the asset loader and the
// panel manager directly; the audio, the display layer, the light rigs and the
// particle scale log once that they are not connected, until the start-up
// fills them. Tests hand the player a fake.
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "render/RenderEnums.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarn::engine {
class SceneObject;
class Template;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class Actor;

struct StoryRecord {
  std::string TemplateURL;
  bool IsCanSkip = false;
};

struct StorySpeaker {
  std::string Name;
  std::string CharacterName;
  int RoleClass = 0;
  std::string TemplateURL;
};

class StoryServices {
public:
  virtual ~StoryServices() = default;

  // --- records and assets
  [[nodiscard]] virtual std::optional<StoryRecord> FindStory(int storyId);
  [[nodiscard]] virtual std::optional<StorySpeaker> FindSpeaker(int characterId);
  // The localised text of the key, with its placeholders filled from args.
  [[nodiscard]] virtual std::string LocalText(const std::string& key, const std::vector<std::string>& args = {});
  // Loads a template asynchronously; done gets an empty template when it is missing.
  virtual void LoadTemplate(const std::string& path, std::function<void(const zarn::engine::Template&)> done);
  virtual void ShowLoadingCircle();
  virtual void HideLoadingCircle();

  // --- the battle
  // Battle and every actor stand by; the client battle's state becomes the
  // story mode while a battle runs.
  virtual void StopBattleForStory();
  // The battle panel's whole alpha (0 hides it for a story) and its star-rule
  // container; nothing without a battle panel.
  virtual void SetBattlePanelAlpha(float alpha);
  virtual void ShowStarRuleContainer(bool shown);
  virtual void InsertAvatarToBattle(const std::vector<int>& monsterIds, const std::vector<zarn::engine::Vector2>& offsets);
  virtual void SplashScreenInBattle(float delay);
  virtual void FlashBattleToNextWaypoint();
  virtual void ReadyToSetPlayerToNextBattle();
  virtual void AllActorsStartCheckPointBattle();
  // The living actors of the monster id.
  [[nodiscard]] virtual std::vector<Actor*> ActorsOfMonster(int monsterId);
  // A pooled copy of the effect template at the position (ready gets it once
  // loaded; never when it cannot be), and its return to the pool after delay seconds.
  virtual void TakeEffect(const std::string& path, const zarn::engine::Vector3& position,
                          std::function<void(zarn::engine::SceneObject*)> ready);
  virtual void StoreEffect(zarn::engine::SceneObject* effect, float delay);

  // --- audio
  virtual void PlayGuideVoice(const std::string& clip);
  // Stops the last story voice and plays this one as a hero voice.
  virtual void PlayStoryVoice(const std::string& clip);
  virtual void PauseBgMusic();
  virtual void PlayBgMusic();

  // --- rendering
  virtual void ToggleOSDLayer(bool on);
  virtual void ChangeCameraSpaceLightSetup(ZarnRender::CameraSpaceLightingSetupFlags flags);
  virtual void SetParticleScale(zarn::engine::SceneObject& model, float scale);
};

}  // namespace ZarnGamePlay
