#pragma once
// The story characters: hero models shown beside the dialogue text, loaded
// once per character id and kept until the battle's stories are destroyed.
// The speaking model stands at its side's mount (Left or Right) on the
// on-screen-display layer, lit by that side's camera-space light rig; the
// others wait at a hide position far outside the view.
// Fields: "Left", "Right" (paths of the mounts).
#include "world/StoryCommand.h"

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zarn::engine {
class SceneObject;
class Template;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class StoryServices;

class StoryCharactersPool : public zarn::engine::Component {
public:
  static constexpr zarn::engine::Vector3 kHidePos{-2000.0f, -2000.0f, -2000.0f};

  zarn::engine::SceneObject* Left = nullptr;
  zarn::engine::SceneObject* Right = nullptr;

  void SetServices(std::shared_ptr<StoryServices> services) { services_ = std::move(services); }

  // Loads, hidden, every character the commands name that is not pooled yet.
  void InitCharacters(const std::vector<std::shared_ptr<StoryCommand>>& commands);
  // Hides every model, then shows the command's speaker at its side (loading it when new).
  void ShowCharacter(const StoryCommand& command);
  // Hides the models in the pool's order, stopping at the first that no longer exists.
  void HideCharacters();
  void DestroyCharacters();
  void PlayerCharacterAnimation(const StoryCommand& command);
  void PlayStoryAudio(const StoryCommand& command);
  // Local position 0, identity rotation.
  void ResetSceneObject(zarn::engine::SceneObject& model);
  // The command's position, Euler rotation and particle scale (Scale.x).
  void SetSceneObjectPSR(zarn::engine::SceneObject& model, const StoryCommand& command);
  void LoadCharacter(const std::string& url, const StoryCommand& command, zarn::engine::SceneObject* mount, bool active);

  // The pooled model of the character id, or null.
  [[nodiscard]] zarn::engine::SceneObject* Model(int id) const;
  [[nodiscard]] std::size_t Count() const noexcept { return _characters.size(); }

  void Deserialize(const zarn::io::Json& fields) override;
  void OnCreated() override;

private:
  [[nodiscard]] zarn::engine::SceneObject* MountOf(const StoryCommand& command) const;
  void SetLightFor(const zarn::engine::SceneObject* mount);
  void OnCharacterLoaded(const zarn::engine::Template& asset, const StoryCommand& command,
                         const zarn::engine::Handle<zarn::engine::SceneObject>& mount, bool active);

  // By character id, in the order they were pooled.
  std::vector<std::pair<int, zarn::engine::Handle<zarn::engine::SceneObject>>> _characters;
  std::shared_ptr<StoryServices> services_;
  std::string leftPath_ = "Left";
  std::string rightPath_ = "Right";
};

}  // namespace ZarnGamePlay
