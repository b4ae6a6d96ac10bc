/*
 * Plays music, voices and effects through sources on one object that outlives scene changes. The
 * first three sources are fixed for music, guide voice and actor lines; those after them serve
 * effects and circulate through the free list _audioSources. An effect takes a source, plays, and
 * is given back by its end wait or by StopSkillAudio, while _useOf numbers each use so that a late
 * wait cannot end a newer one. Effects that pause the music are listed in _playing and counted,
 * and the music starts again when the last of them ends. The music and sound switches are kept on
 * disk and gate what may start.
 */
#include "shell/Audio.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/AssetLoader.h"
#include "shell/DiskManager.h"
#include "shell/PoolManager.h"
#include "shell/SceneFlowSeams.h"

#include <algorithm>
#include <cmath>

namespace ZarnGamePlay {
ZARN_COMPONENT(Audio);

namespace {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Handle;

constexpr const char* kSettings = "Settings";
constexpr const char* kMusicMember = "isBgMusicOn";
constexpr const char* kSoundMember = "isSoundOn";

// On when stored as the integer 1 (or as true).
bool SwitchValue(const zarn::io::Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Other forms read as off, such as the number 1.0 or the text "1".
  return value.is_number_integer() && value.get<long long>() == 1;
}

zarn::io::Json StoredSettings() {
  auto stored = DiskManager::ReadTempDataFromDisk(kSettings);
  // Missing or malformed settings become an empty object, so that StoreSwitch can set a member on
  // it.
  return stored && stored->is_object() ? *stored : zarn::io::Json::object();
}

}  // namespace

// ------------------------------------------------------------- sources

Audio::Source* Audio::AddSource(bool loop, float volume) {
  auto* source = Object().AddComponent<Source>();
  // A new source stays silent until Play is called on it.
  source->playOnAwake = false;
  source->loop = loop;
  source->volume = volume;
  return source;
}

// The three fixed sources are found by position, so they rely on OnCreated adding them first and
// in this order.
Audio::Source* Audio::MusicSource() const noexcept {
  auto sources = Object().GetComponents<Source>();
  return sources.empty() ? nullptr : sources[0];
}
Audio::Source* Audio::GuideSource() const noexcept {
  auto sources = Object().GetComponents<Source>();
  return sources.size() > 1 ? sources[1] : nullptr;
}
Audio::Source* Audio::ActorLinesSource() const noexcept {
  auto sources = Object().GetComponents<Source>();
  return sources.size() > 2 ? sources[2] : nullptr;
}
Audio::Source* Audio::SceneAudioSource() const noexcept { return _sceneAudioSource.Get(); }

std::vector<Audio::Source*> Audio::EffectSources() const {
  auto sources = Object().GetComponents<Source>();
  std::vector<Source*> out;
  // Starts behind the fixed sources: with five sources on the object, those at 3 and 4 are
  // effects. Idle ones waiting in the free list are included, which is why callers check for a
  // clip.
  for (std::size_t i = static_cast<std::size_t>(_audioSourceClearIndex); i < sources.size(); ++i)
    if (sources[i]->IsActiveAndEnabled()) out.push_back(sources[i]);  // those being destroyed are gone
  return out;
}

Audio::Source* Audio::TakeSource() {
  // Sources are reused oldest first, and handles whose source is gone are dropped on the way. When
  // none is left a new source is added, so EffectPoolSize is no upper limit.
  while (!_audioSources.empty()) {
    Source* source = _audioSources.front().Get();
    _audioSources.erase(_audioSources.begin());
    if (source) {
      // A fresh number for every use lets WaitForEffectEnd tell this use from an earlier one of
      // the same source.
      _useOf[source] = ++_nextUse;
      return source;
    }
  }
  Source* source = AddSource(false, 1.0f);
  _useOf[source] = ++_nextUse;
  return source;
}

// ------------------------------------------------------------- lifecycle

void Audio::OnCreated() {
  ReadSwitches();
  _audioSources.reserve(EffectPoolSize);
  zarn::engine::SceneObject::DontDestroyOnLoad(Object());
  AddSource(true, 0.5f);   // music
  AddSource(false, 1.0f);  // guide voice
  AddSource(false, 1.0f);  // actor lines
  // Must equal the number of fixed sources added above; a smaller value would let ClearAudioSource
  // destroy one of them.
  _audioSourceClearIndex = 3;
}

void Audio::OnFirstFrame() {
  using zarn::engine::SceneObject;
  // The assigned camera wins, then the main camera, then the one for cutscenes.
  SceneObject* camera = FollowedCamera.Get();
  if (!camera) camera = SceneObject::Find("camera_main");
  if (!camera) camera = SceneObject::Find("camera_cutscenes");
  _camera = Handle<SceneObject>(camera);
}

void Audio::OnFrame() {
  auto* camera = _camera.Get();
  if (!camera) return;
  auto position = camera->GetTransform().Position();
  // The object follows the camera at height 0: a camera at (4, 12, -3) puts it at (4, 0, -3).
  // Without a camera it stays where it was.
  position.y = 0.0f;
  GetTransform().SetPosition(position);
  GetTransform().SetRotation(camera->GetTransform().Rotation());
}

// ------------------------------------------------------------- switches

void Audio::ReadSwitches() {
  auto stored = DiskManager::ReadTempDataFromDisk(kSettings);
  _settingData = stored && stored->is_object() ? *stored : zarn::io::Json::object();
  // Missing switches are added as on; the object's other members stay.
  bool completed = false;
  for (const char* member : {kMusicMember, kSoundMember}) {
    // Only an absent member is filled in. Settings holding just isSoundOn = 0 gain isBgMusicOn = 1
    // and are written back, and the sound stays off.
    if (!_settingData.contains(member)) {
      _settingData[member] = 1;
      completed = true;
    }
  }
  if (completed) DiskManager::WriteTempDataToDisk(kSettings, _settingData);
  _isBgMusicOn = SwitchValue(_settingData[kMusicMember]);
  _isSoundOn = SwitchValue(_settingData[kSoundMember]);
}

// The member must be one of the two constants themselves, since the last line compares pointers
// and not text. The settings are read from disk again first, so that other members changed there
// since are not overwritten by an old copy.
void Audio::StoreSwitch(const char* member, bool on) {
  _settingData = StoredSettings();
  _settingData[member] = on ? 1 : 0;
  DiskManager::WriteTempDataToDisk(kSettings, _settingData);
  (member == kMusicMember ? _isBgMusicOn : _isSoundOn) = on;
}

void Audio::TurnOnMusic() {
  // The switch goes first, because PlayBgMusic does nothing while it is off.
  StoreSwitch(kMusicMember, true);
  PlayBgMusic();
}
void Audio::TurnOffMusic() {
  StoreSwitch(kMusicMember, false);
  StopBgMusic();
}
void Audio::TurnOnSound() { StoreSwitch(kSoundMember, true); }
// Only new sounds are refused from here on; those already playing run to their end.
void Audio::TurnOffSound() { StoreSwitch(kSoundMember, false); }

// ------------------------------------------------------------- music

void Audio::PlayBgMusic() {
  if (!_isBgMusicOn) return;
  // The old music stops at once, not when the new clip arrives.
  StopBgMusic();
  MusicSituation s;
  if (Situation) {
    s = Situation();
  } else {
    s.currentScene = zarn::engine::SceneManager::ActiveSceneName();
  }
  // The clip may arrive after this component is gone; the handle then gives null and the clip is
  // ignored.
  Handle<Audio> self(this);
  auto play = [self](const AssetLoader::AssetPtr& asset) {
    auto clip = zarn::engine::AssetAs<zarn::engine::AudioClip>(asset);
    auto* audio = self.Get();
    if (!audio || !clip) return;
    audio->MusicSource()->SetClip(clip);
    audio->MusicSource()->Play();
    ZarnDaemon::SceneFlowSeams::TraceStep("music: playing in " + zarn::engine::SceneManager::ActiveSceneName());
  };
  int id = 0;
  AssetUnloadMode mode = AssetUnloadMode::Resident;
  // A running battle outranks a mini game, and that outranks the scene. Within a battle the area
  // type is tested first: type 1 gives 1002 even on map level 10000, which otherwise gives 1006;
  // the rest give 1005.
  if (s.battleRunning) {
    id = s.mapLevelAreaType == 1 ? 1002 : (s.mapLevelId == 10000 ? 1006 : 1005);
    _pauseBgMusicCounter = 0;
  } else if (s.miniGameRunning) {
    id = 1007;
    mode = AssetUnloadMode::Normal;
  } else if (s.currentScene == "MainScene") {
    id = 1001;
  } else {
    // Any other scene uses music packed inside the application, which needs no audio record.
    AssetLoader::Instance().LoadResourcesAsync(LoadingMusicResource, play);
    return;
  }
  const std::string path = PoolManager::AudioPathById ? PoolManager::AudioPathById(id) : std::string();
  if (path.empty()) {
    zarn::engine::Log::Error("no audio record has the music id {}", id);
    return;
  }
  AssetLoader::Instance().LoadAssetAsync(path, play, mode);
}

// Plays a chosen piece in place of the one for the situation. It lasts until the next PlayBgMusic,
// which chooses by situation again, as happens when the last effect that paused the music ends.
void Audio::SwitchBgMusic(int audioId) {
  if (!_isBgMusicOn) return;
  StopBgMusic();
  const std::string path = PoolManager::AudioPathById ? PoolManager::AudioPathById(audioId) : std::string();
  if (path.empty()) {
    zarn::engine::Log::Error("no audio record has the music id {}", audioId);
    return;
  }
  Handle<Audio> self(this);
  AssetLoader::Instance().LoadAssetAsync(path, [self](const AssetLoader::AssetPtr& asset) {
    auto clip = zarn::engine::AssetAs<zarn::engine::AudioClip>(asset);
    if (auto* audio = self.Get(); audio && clip) {
      audio->MusicSource()->SetClip(clip);
      audio->MusicSource()->Play();
    }
  }, AssetUnloadMode::Normal);
}

void Audio::StopBgMusic() {
  auto* music = MusicSource();
  if (!music || !music->Clip()) return;
  if (music->IsPlaying()) ZarnDaemon::SceneFlowSeams::TraceStep("music: stopped");
  // The clip stays on the source, so ResumeBgMusic can start it again.
  music->Stop();
}
void Audio::PauseBgMusic() {
  if (auto* music = MusicSource(); music && music->Clip()) music->Pause();
}
void Audio::ResumeBgMusic() {
  auto* music = MusicSource();
  if (_isBgMusicOn && music && music->Clip() && !music->IsPlaying()) music->Play();
}

// ------------------------------------------------------------- ambience and effects

void Audio::PlaySceneAudio() {
  if (auto* scene = _sceneAudioSource.Get(); scene && _isSoundOn) scene->Play();
}

// Stopped effects do not go back to the free list here; an end wait still runs out the clip's
// length and then returns its source.
void Audio::StopSoundEffect() {
  for (auto* source : EffectSources())
    if (source->Clip()) source->Stop();
  if (auto* scene = _sceneAudioSource.Get()) scene->Stop();
}

void Audio::PauseSoundEffect() {
  for (auto* source : EffectSources())
    if (source->Clip()) source->Pause();
  if (auto* scene = _sceneAudioSource.Get()) scene->Pause();
}

void Audio::ResumeSoundEffect() {
  if (!_isSoundOn) return;
  auto resume = [](Source& source) {
    // Pausing first brings a source that still plays into the same state as a paused one before
    // Play.
    source.Pause();
    source.Play();
  };
  for (auto* source : EffectSources())
    if (source->Clip()) resume(*source);
  if (auto* scene = _sceneAudioSource.Get()) resume(*scene);
}

void Audio::StartEffect(Source& source, const Clip& clip, bool loop, float volume, bool needPauseBgMusic) {
  // A reused source still carries the loop and volume of its last use, so both are set each time.
  // The pitch is put back to 1 when a source is returned.
  source.SetClip(clip);
  source.loop = loop;
  source.volume = volume;
  source.Play();
  if (needPauseBgMusic) {
    // The count and the list entry belong together, one of each per pausing effect. With two such
    // effects the count is 2; the first to end leaves 1 and the music silent, the second brings it
    // to 0 and the music starts again.
    ++_pauseBgMusicCounter;
    _playing.push_back({Handle<Source>(&source), true});
    PauseBgMusic();
  }
}

Audio::Source* Audio::PlayAudioByClip(const Clip& audioClip, bool loop, float volume, bool needPauseBgMusic,
                                      SourceList* audioList) {
  if (!_isSoundOn) return nullptr;
  Source* source = TakeSource();
  StartEffect(*source, audioClip, loop, volume, needPauseBgMusic);
  // A looping effect gets no end wait, so its source stays in use until it is passed to
  // StopSkillAudio or the effects are cleared. The list given must outlive the effect, because the
  // wait removes the source from it at the end.
  if (!loop) StartRoutine(WaitForEffectEnd(Handle<Source>(source), audioList));
  return source;
}

void Audio::PlayAudioById(int audioId, bool loop, float volume, bool needPauseBgMusic) {
  PlayAudioById(audioId, nullptr, loop, volume, needPauseBgMusic);
}

void Audio::PlayAudioById(int audioId, std::function<void(Source*)> callBack, bool loop, float volume,
                          bool needPauseBgMusic) {
  if (!_isSoundOn) return;
  auto* pool = PoolManager::Instance.Get();
  if (!pool) {
    zarn::engine::Log::Error("no pool to load the sound {} through", audioId);
    return;
  }
  // A clip the pool holds plays at once, as the pool would hand it over,
  // without a callback to keep.
  if (const auto held = pool->AudioClipPools.find(audioId); held != pool->AudioClipPools.end()) {
    PlayLoadedClip(held->second, callBack, loop, volume, needPauseBgMusic);
    return;
  }
  // The source is taken, and the music paused, only once the clip is there:
  // a clip that never comes leaks nothing.
  Handle<Audio> self(this);
  // The callback goes into the closure by value, as the clip may come after this call has
  // returned.
  pool->LoadAudioClipById(audioId, [=](const Clip& clip) {
    if (auto* audio = self.Get()) audio->PlayLoadedClip(clip, callBack, loop, volume, needPauseBgMusic);
  });
}

void Audio::PlayLoadedClip(const Clip& clip, const std::function<void(Source*)>& callBack, bool loop, float volume,
                           bool needPauseBgMusic) {
  if (!clip) return;
  Source* source = TakeSource();
  StartEffect(*source, clip, loop, volume, needPauseBgMusic);
  // Looping or not: an effect played by id ends when its clip's length has passed.
  StartRoutine(WaitForEffectEnd(Handle<Source>(source), nullptr));
  // Called with the source already playing, and not at all without a clip. A pitch set here is
  // followed by the end wait, which reads it every frame.
  if (callBack) callBack(source);
}

zarn::engine::Routine Audio::WaitForEffectEnd(Handle<Source> handle, SourceList* audioList) {
  const auto useOf = [this](const Source* source) {
    const auto found = _useOf.find(source);
    return found == _useOf.end() ? std::uint64_t{0} : found->second;
  };
  // Remembers which use this wait belongs to. The clip's length is also read only once, so
  // StopSkillAudio taking the clip away does not shorten the wait.
  const std::uint64_t use = useOf(handle.Get());
  // The clip's length over the pitch, in real time; a paused effect waits.
  const double length = handle.Get() && handle.Get()->Clip() ? handle.Get()->Clip()->Length() : 0.0;
  double played = 0.0;
  while (played < length) {
    co_await zarn::engine::WaitFrame();
    Source* source = handle.Get();
    if (!source) break;
    // At pitch 2 each real second counts double, so a 3 s clip ends after 1.5 s. The absolute
    // value lets a negative pitch count forward too.
    if (!source->IsPaused()) played += static_cast<double>(zarn::engine::Time::UnscaledDeltaTime()) * std::fabs(source->pitch);
  }
  // With no length to wait for the loop is skipped; this still leaves the source one frame before
  // it is returned.
  if (length <= 0.0) co_await zarn::engine::WaitFrame();
  Source* source = handle.Get();
  if (source && useOf(source) != use) co_return;  // stopped early and returned; maybe in use again
  if (source && source->Object().ActiveInHierarchy()) {
    EndEffect(*source, audioList);
  } else {
    // Gone or inactive: the source is not reused, but the music is not left paused.
    auto it = std::find_if(_playing.begin(), _playing.end(), [&](const Effect& e) { return e.source == handle; });
    // Only effects that paused the music have an entry; for the others nothing is left to do.
    if (it != _playing.end()) {
      _playing.erase(it);
      if (--_pauseBgMusicCounter < 1) {
        _pauseBgMusicCounter = 0;
        if (_isBgMusicOn) PlayBgMusic();
      }
    }
  }
}

// Returns a source after its use. It is stopped, emptied and set back to normal pitch before the
// next user can take it from the free list.
void Audio::EndEffect(Source& source, SourceList* audioList) {
  if (audioList) std::erase(*audioList, Handle<Source>(&source));
  source.Stop();
  source.SetClip(nullptr);
  source.pitch = 1.0f;
  _audioSources.emplace_back(&source);
  ReleaseMusicPause(source);
}

void Audio::ReleaseMusicPause(Source& source) {
  auto it = std::find_if(_playing.begin(), _playing.end(), [&](const Effect& e) { return e.source.Get() == &source; });
  if (it == _playing.end()) return;
  _playing.erase(it);
  // The count may already be 0, because PlayBgMusic resets it in a battle while effects are still
  // listed. Hence the test is for less than 1, and the count is set back to 0 instead of going
  // negative.
  if (--_pauseBgMusicCounter < 1) {
    _pauseBgMusicCounter = 0;
    if (_isBgMusicOn) PlayBgMusic();
  }
}

void Audio::StopSkillAudio(Source* audio) {
  // Works whatever the sound switch says: a sound already playing must be stoppable.
  if (!audio) return;
  const bool loop = audio->loop;
  audio->Stop();
  audio->SetClip(nullptr);
  // Returning it here as well would put it in the free list twice, and two effects could then
  // share one source.
  if (!loop) return;  // its end wait returns it
  audio->pitch = 1.0f;
  // A loop started by id does have a wait. With the entry gone that wait reads 0, which no longer
  // matches its number, and leaves without returning the source again.
  _useOf.erase(audio);  // its end wait, if any, has nothing left to end
  _audioSources.emplace_back(audio);
  ReleaseMusicPause(*audio);
}

void Audio::ClearAudioSource() {
  if (auto* pool = PoolManager::Instance.Get()) pool->AudioClipPools.clear();
  // The end waits must stop before the sources go, or they would go on to end effects that were
  // cleared. Music being loaded is not affected, as loads run on AssetLoader.
  StopAllRoutines();
  for (auto* source : EffectSources()) zarn::engine::Component::Destroy(source);
  _audioSources.clear();
  _useOf.clear();
  _playing.clear();
  _pauseBgMusicCounter = 0;  // no effect is left to lower it
}

void Audio::PreloadAudioSources() {
  // Clearing first keeps repeated calls from piling up sources.
  ClearAudioSource();
  for (int i = 0; i < EffectPoolSize; ++i) _audioSources.emplace_back(AddSource(false, 1.0f));
}

// ------------------------------------------------------------- voices

void Audio::PlayGuideAudio(const Clip& audioClip) {
  if (!audioClip || !_isSoundOn || IsActorSilenced) return;
  GuideSource()->SetClip(audioClip);
  GuideSource()->Play();
}

// Plays a clip on a fixed source, replacing what it played before. The source is looked up through
// the member pointer only when the clip arrives, on the component that still exists then. Nothing
// is taken from the free list, so no end wait is needed.
void Audio::PlayOnFixedSource(Source* (Audio::*which)() const noexcept, int audioId) {
  if (!_isSoundOn || IsActorSilenced) return;
  auto* pool = PoolManager::Instance.Get();
  if (!pool) return;
  Handle<Audio> self(this);
  pool->LoadAudioClipById(audioId, [self, which](const Clip& clip) {
    auto* audio = self.Get();
    if (!audio || !clip) return;
    Source* source = (audio->*which)();
    source->SetClip(clip);
    source->Play();
  });
}

void Audio::PlayGuideAudioById(int audioId) { PlayOnFixedSource(&Audio::GuideSource, audioId); }
void Audio::PlayActorLinesAudio(int audioId) { PlayOnFixedSource(&Audio::ActorLinesSource, audioId); }

void Audio::StopActorLinesAudio() {
  if (auto* lines = ActorLinesSource()) lines->Stop();
}

// Dubs run as ordinary effects on sources of their own, so several can sound at once, unlike the
// guide voice and the actor lines.
Audio::Source* Audio::PlayActorDubByClip(const Clip& audioClip) {
  if (!_isSoundOn || IsActorSilenced) return nullptr;
  return PlayAudioByClip(audioClip, false, 1.0f, false, nullptr);
}

void Audio::PlayActorDubById(int audioId) {
  if (_isSoundOn && !IsActorSilenced) PlayAudioById(audioId, nullptr, false, 1.0f, false);
}

void Audio::InitSceneAudio() {
  // Cleared first, so that a scene without "Scene_Audio" does not keep the source of an earlier
  // one. A source found is stopped and stays silent until PlaySceneAudio.
  _sceneAudioSource = {};
  auto* scene = zarn::engine::SceneObject::Find("Scene_Audio");
  if (!scene) return;
  if (auto* source = scene->GetComponent<Source>()) {
    source->Stop();
    source->playOnAwake = false;
    _sceneAudioSource = Handle<Source>(source);
  }
}

void Audio::ConfigActorSilenceState() {
  // Without the language hook the value is 0 and the voices stay on. The result is checked when a
  // voice is asked for; one already playing is not stopped.
  const int language = GameLanguageType ? GameLanguageType() : 0;
  IsActorSilenced = language == 1 || language == 2;
}

}  // namespace ZarnGamePlay
