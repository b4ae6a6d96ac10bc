#pragma once
// The one component that makes every sound of the game, on the persistent
// object "audio": the looping background music (chosen from the battle, the
// mini-game or the scene), the scene's ambient source ("Scene_Audio"), a pool
// of effect sources (15 made for a battle; more when all are busy), the guide
// voice and the actor lines, and the player's music and sound switches, kept
// as "isBgMusicOn" and "isSoundOn" in the stored "Settings" object.
//
// Effects may pause the music while they play; a counter of such effects
// restarts the music when the last one ends. The counter rises only once an
// effect's clip is playing and falls on every way an effect ends. An effect
// ends when its source stops playing (its clip length over its pitch, in real
// time, whatever the game's time scale); a looping effect ends only when it is
// stopped early. Main thread only.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/io/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <cstdint>
#include <map>
#include <vector>

namespace zarn::engine {
class AudioClip;
class AudioSource;
class SceneObject;
}  // namespace zarn::engine

namespace ZarnGamePlay {

// What the music choice reads of the battle flow and the scene flow.
struct MusicSituation {
  bool battleRunning = false;
  int mapLevelAreaType = 0;
  int mapLevelId = 0;
  bool miniGameRunning = false;
  std::string currentScene;
};

class Audio : public zarn::engine::Component {
public:
  using Source = zarn::engine::AudioSource;
  using Clip = std::shared_ptr<zarn::engine::AudioClip>;
  using SourceList = std::vector<zarn::engine::Handle<Source>>;

  static constexpr int EffectPoolSize = 15;
  static constexpr const char* LoadingMusicResource = "Audio/BackgroundSound/Loading_Bg.wav";

  // Connected by the start-up: the battle and scene state (default: no battle,
  // the engine's active scene), the game language (EN_US 1 and VN 2 silence
  // the actors) and the followed camera (default "camera_main", else
  // "camera_cutscenes").
  static inline std::function<MusicSituation()> Situation;
  static inline std::function<int()> GameLanguageType;
  static inline zarn::engine::Handle<zarn::engine::SceneObject> FollowedCamera;

  bool IsActorSilenced = false;
  [[nodiscard]] bool IsSoundOn() const noexcept { return _isSoundOn; }
  [[nodiscard]] bool IsBgMusicOn() const noexcept { return _isBgMusicOn; }
  [[nodiscard]] int PauseBgMusicCounter() const noexcept { return _pauseBgMusicCounter; }
  [[nodiscard]] Source* MusicSource() const noexcept;
  [[nodiscard]] Source* GuideSource() const noexcept;
  [[nodiscard]] Source* ActorLinesSource() const noexcept;
  [[nodiscard]] Source* SceneAudioSource() const noexcept;
  // The effect sources (every source after the three fixed ones), in creation order.
  [[nodiscard]] std::vector<Source*> EffectSources() const;
  [[nodiscard]] std::size_t FreeSourceCount() const noexcept { return _audioSources.size(); }

  void PlayBgMusic();
  void SwitchBgMusic(int audioId);
  void StopBgMusic();
  void PauseBgMusic();
  void ResumeBgMusic();
  void PlaySceneAudio();
  void StopSoundEffect();
  void PauseSoundEffect();
  void ResumeSoundEffect();
  void TurnOnMusic();
  void TurnOffMusic();
  void TurnOnSound();
  void TurnOffSound();
  void PlayGuideAudio(const Clip& audioClip);
  void PlayGuideAudioById(int audioId);
  void PlayActorLinesAudio(int audioId);
  void StopActorLinesAudio();
  Source* PlayActorDubByClip(const Clip& audioClip);
  void PlayActorDubById(int audioId);
  // Null when sound is off. A non-looping effect returns to the free list when
  // it has ended (and leaves audioList then).
  Source* PlayAudioByClip(const Clip& audioClip, bool loop = false, float volume = 1.0f, bool needPauseBgMusic = false,
                          SourceList* audioList = nullptr);
  void PlayAudioById(int audioId, bool loop = false, float volume = 1.0f, bool needPauseBgMusic = false);
  // The callback gets the source once the clip has loaded and started.
  void PlayAudioById(int audioId, std::function<void(Source*)> callBack, bool loop = false, float volume = 1.0f,
                     bool needPauseBgMusic = false);
  void StopSkillAudio(Source* audio);
  void ClearAudioSource();
  void PreloadAudioSources();
  void InitSceneAudio();
  void ConfigActorSilenceState();

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  struct Effect {
    zarn::engine::Handle<Source> source;
    bool pausesMusic = false;
  };
  void ReadSwitches();
  void StoreSwitch(const char* member, bool on);
  Source* AddSource(bool loop, float volume);
  Source* TakeSource();
  void StartEffect(Source& source, const Clip& clip, bool loop, float volume, bool needPauseBgMusic);
  // A clip played by id, once it is there: a source, its end and the callback.
  void PlayLoadedClip(const Clip& clip, const std::function<void(Source*)>& callBack, bool loop, float volume,
                      bool needPauseBgMusic);
  void EndEffect(Source& source, SourceList* audioList);
  void ReleaseMusicPause(Source& source);
  zarn::engine::Routine WaitForEffectEnd(zarn::engine::Handle<Source> source, SourceList* audioList);
  void PlayOnFixedSource(Source* (Audio::*which)() const noexcept, int audioId);

  zarn::engine::Handle<zarn::engine::SceneObject> _camera;
  std::vector<zarn::engine::Handle<Source>> _audioSources;  // free effect sources, taken from the front
  bool _isBgMusicOn = true;
  bool _isSoundOn = true;
  int _pauseBgMusicCounter = 0;
  zarn::io::Json _settingData;
  int _audioSourceClearIndex = 0;
  zarn::engine::Handle<Source> _sceneAudioSource;
  std::vector<Effect> _playing;  // effects in use that paused the music
  // The use each effect source is in (a new one per TakeSource): an end wait
  // acts only on the use it was started for, so a looping effect stopped
  // early and its source taken again is not ended by the old wait.
  std::map<const Source*, std::uint64_t> _useOf;
  std::uint64_t _nextUse = 0;
};

}  // namespace ZarnGamePlay
