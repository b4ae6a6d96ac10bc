/*
 * Checks the audio component with generated clips and simulated time: the stored switches, the
 * choice of music, pausing the music under effects, the reuse of effect sources, the scene's
 * ambience and the silencing of voices. SetUp ships the clips in one bundle, maps ids to their
 * paths and lets the component read the test's situation. A test then creates the component, plays
 * something and steps frames of 0.02 s to a moment before or after a clip ends. Sounds asked for
 * by id and music load over some frames, hence the few frames stepped before their checks.
 */
#include "AssetFixture.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/io/JsonFwd.h"
#include "shell/Audio.h"
#include "shell/DiskManager.h"

#include <gmock/gmock.h>

namespace zarn::test {
namespace {

using ZarnGamePlay::Audio;
using ZarnGamePlay::MusicSituation;
using ZarnGamePlay::PoolManager;

class AudioTest : public AssetFixture {
protected:
  // A wave's length is its samples divided by the rate of 100, so 50 samples last 0.5 s and the
  // music's 400 last 4 s.
  void SetUp() override {
    engine::testing::BundleEntries clips;
    for (const auto& [name, samples] : std::vector<std::pair<std::string, int>>{
             {"short", 50}, {"long", 100}, {"m1001", 400}, {"m1002", 400}, {"m1005", 400}, {"m1006", 400}, {"m1007", 400}})
      clips.emplace_back("assets/aboriginalresources/sfx/" + name + ".wav", engine::testing::Wave(100, samples));
    engine::testing::WriteBundle(ShippedFolder() / "sfx", clips);
    Manifest({{"sfx", nlohmann::json::array()}});
    for (const char* name : {"short", "long", "m1001", "m1002", "m1005", "m1006", "m1007"})
      Map("sfx", {std::string(name) + ".wav"});
    PoolManager::AudioPathById = [](int id) -> std::string {
      switch (id) {
        case 1: return "sfx/short.wav";  // 0.5 s
        case 2: return "sfx/long.wav";   // 1 s
        case 1001: case 1002: case 1005: case 1006: case 1007: return "sfx/m" + std::to_string(id) + ".wav";
        default: return "";
      }
    };
    // Reads the member at the time of the call, so a test changes the situation and the next
    // PlayBgMusic sees it.
    Audio::Situation = [this] { return situation; };
  }
  // These settings are static and outlast a test, and the situation hook also points to this
  // fixture. TearDown runs after a failed assertion too, so a changed time scale is not handed on.
  void TearDown() override {
    PoolManager::AudioPathById = nullptr;
    Audio::Situation = nullptr;
    Audio::GameLanguageType = nullptr;
    engine::Time::SetTimeScale(1.0f);
  }
  // Not part of SetUp, because the stored switches have to be on disk before the component is
  // created. The pointer follows the newest component.
  Audio& MakeAudio() {
    auto& object = engine::SceneObject::Create("audio");
    audio = object.AddComponent<Audio>();
    return *audio;
  }
  // Having no source and having no clip both give an empty name, so a comparison fails instead of
  // reading through null.
  std::string MusicName() const {
    auto* music = audio->MusicSource();
    return music && music->Clip() ? music->Clip()->Name() : "";
  }
  Audio::Clip ClipOf(const std::string& path) { return AssetLoader::LoadAsset<engine::AudioClip>(path); }
  // A quotient such as 0.3 / 0.02 can fall a hair below 15, and a bare cast would then step 14
  // frames.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / 0.02))); }

  MusicSituation situation;
  Audio* audio = nullptr;
};

TEST_F(AudioTest, StoredSwitchesAreCompletedWithoutLosingOtherSettings) {
  struct Case {
    const char* what;
    std::optional<zarn::io::Json> stored;
    bool music, sound;
    zarn::io::Json after;
  };
  // The last column is the whole stored object, so the rows also show what is left alone: true is
  // not rewritten as 1, and only a missing switch is added.
  const Case cases[] = {
      {"nothing stored", std::nullopt, true, true, {{"isBgMusicOn", 1}, {"isSoundOn", 1}}},
      {"sound missing, other members kept", zarn::io::Json{{"isBgMusicOn", 0}, {"autoBattle", true}}, false, true,
       {{"isBgMusicOn", 0}, {"autoBattle", true}, {"isSoundOn", 1}}},
      {"2 reads as off, true as on", zarn::io::Json{{"isBgMusicOn", true}, {"isSoundOn", 2}}, true, false,
       {{"isBgMusicOn", true}, {"isSoundOn", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a row would start with the settings the previous row left behind.
    std::filesystem::remove_all(folder / "persistent/TemporaryData");
    if (c.stored) DiskManager::WriteTempDataToDisk("Settings", *c.stored);
    auto& a = MakeAudio();
    EXPECT_EQ(a.IsBgMusicOn(), c.music);
    EXPECT_EQ(a.IsSoundOn(), c.sound);
    EXPECT_EQ(DiskManager::ReadTempDataFromDisk("Settings"), c.after);
    // The frame lets the old component go before the next row makes its own.
    engine::SceneObject::Destroy(&a.Object());
    Frames(1);
  }
  // Starts from what the last row stored, music true and sound 2. Turning the sound off writes 0
  // over the 2 and must leave the music's true as it is.
  auto& a = MakeAudio();
  a.TurnOffSound();
  EXPECT_FALSE(a.IsSoundOn());
  EXPECT_EQ((*DiskManager::ReadTempDataFromDisk("Settings"))["isSoundOn"], 0);
  EXPECT_EQ((*DiskManager::ReadTempDataFromDisk("Settings"))["isBgMusicOn"], true);
}

TEST_F(AudioTest, MusicFollowsTheBattleTheMiniGameAndTheScene) {
  MakeAudio();
  struct Case {
    MusicSituation situation;
    const char* clip;
  };
  // In the first three rows the leading flag is true: 1 gives m1002, 2 gives m1006, and 7 in place
  // of 10000 turns the latter into m1005. In the last two it is false, and the fourth field picks
  // m1007 over m1001 although both rows name MainScene.
  const Case cases[] = {
      {{true, 1, 10000, false, ""}, "m1002"}, {{true, 2, 10000, false, ""}, "m1006"}, {{true, 2, 7, false, ""}, "m1005"},
      {{false, 0, 0, true, "MainScene"}, "m1007"}, {{false, 0, 0, false, "MainScene"}, "m1001"},
  };
  for (const auto& c : cases) {
    situation = c.situation;
    // Nothing stops the music between rows, so each call also has to replace the clip that is
    // still looping.
    audio->PlayBgMusic();
    Frames(3);
    EXPECT_EQ(MusicName(), std::string("assets/aboriginalresources/sfx/") + c.clip + ".wav");
    EXPECT_TRUE(audio->MusicSource()->IsPlaying());
    EXPECT_TRUE(audio->MusicSource()->loop);
  }
}

TEST_F(AudioTest, OverlappingPausersKeepTheMusicPausedUntilTheLaterEnds) {
  MakeAudio();
  situation.currentScene = "MainScene";
  audio->PlayBgMusic();
  Frames(3);
  // The last argument makes the effect a pauser: the counter goes up while it plays, and the music
  // may return only at zero.
  audio->PlayAudioByClip(ClipOf("sfx/short.wav"), false, 1.0f, true);  // 0.5 s
  Seconds(0.2);
  audio->PlayAudioByClip(ClipOf("sfx/long.wav"), false, 1.0f, true);  // 1 s
  audio->PlayAudioByClip(ClipOf("sfx/short.wav"));                    // does not touch the music
  EXPECT_EQ(audio->PauseBgMusicCounter(), 2);
  // Leads to 0.7 s. The first pauser ended at 0.5 s, while the second began at 0.2 s and lasts
  // until 1.2 s.
  Seconds(0.5);
  EXPECT_EQ(audio->PauseBgMusicCounter(), 1);
  EXPECT_TRUE(audio->MusicSource()->IsPaused());
  // Leads to 1.3 s, past the second pauser's end.
  Seconds(0.6);
  EXPECT_EQ(audio->PauseBgMusicCounter(), 0);
  Frames(3);
  EXPECT_TRUE(audio->MusicSource()->IsPlaying()) << "restarted once the last pauser ended";
  // The three effects overlapped, so each needed a source of its own, and all three are free
  // again.
  EXPECT_EQ(audio->FreeSourceCount(), 3u);
}

TEST_F(AudioTest, ALoopingSoundByIdEndsAfterItsClipsLengthUnlessStoppedBefore) {
  MakeAudio();
  Audio::Source* looping = nullptr;
  // A looping source does not end by itself, so the component has to stop it once the clip's
  // length has passed. The callback hands over the source when the clip has loaded.
  audio->PlayAudioById(1, [&](Audio::Source* s) { looping = s; }, true);  // 0.5 s
  Frames(3);
  ASSERT_NE(looping, nullptr);
  EXPECT_TRUE(looping->IsPlaying());
  EXPECT_EQ(audio->FreeSourceCount(), 0u);
  Seconds(0.6);
  EXPECT_FALSE(looping->IsPlaying());
  EXPECT_EQ(looping->Clip(), nullptr);
  EXPECT_EQ(audio->FreeSourceCount(), 1u);

  // Stopped early: free at once, and its end wait does not return it again
  // nor end the sound its source plays next.
  Audio::Source* early = nullptr;
  audio->PlayAudioById(1, [&](Audio::Source* s) { early = s; }, true);
  EXPECT_NE(early, nullptr) << "the pool holds the clip now: it plays at once";
  Frames(3);
  ASSERT_NE(early, nullptr);
  audio->TurnOffSound();
  audio->StopSkillAudio(early);  // whatever the switch says
  EXPECT_FALSE(early->IsPlaying());
  EXPECT_EQ(audio->FreeSourceCount(), 1u);
  audio->TurnOnSound();
  Audio::Source* next = audio->PlayAudioByClip(ClipOf("sfx/long.wav"), true);
  EXPECT_EQ(next, early);
  // The stopped sound's wait of 0.5 s would run out within these 0.6 s. If it still acted, it
  // would cut off the new sound on the same source.
  Seconds(0.6);
  EXPECT_TRUE(next->IsPlaying());
  EXPECT_EQ(audio->FreeSourceCount(), 0u);
  audio->StopSkillAudio(next);
  // If the source were returned a second time, the count below would be 2.
  Seconds(1.0);
  EXPECT_EQ(audio->FreeSourceCount(), 1u);
}

TEST_F(AudioTest, EffectsPlayTheirRealLengthWhateverTheTimeScale) {
  MakeAudio();
  engine::Time::SetTimeScale(4.0f);
  auto* effect = audio->PlayAudioByClip(ClipOf("sfx/short.wav"));
  Seconds(0.3);
  EXPECT_TRUE(effect->IsPlaying());
  EXPECT_EQ(audio->FreeSourceCount(), 0u);
  Seconds(0.24);
  EXPECT_EQ(audio->FreeSourceCount(), 1u);
  EXPECT_EQ(effect->Clip(), nullptr);
  // An early stop of a non-looping effect: silent at once, free after its length.
  engine::Time::SetTimeScale(1.0f);
  auto* stopped = audio->PlayAudioByClip(ClipOf("sfx/short.wav"));
  audio->StopSkillAudio(stopped);
  EXPECT_FALSE(stopped->IsPlaying());
  EXPECT_EQ(audio->FreeSourceCount(), 0u);
  Seconds(0.54);
  EXPECT_EQ(audio->FreeSourceCount(), 1u);
}

// The miss has to be noticed before a source is taken and the counter raised: nothing would play,
// so nothing would ever end to undo either.
TEST_F(AudioTest, AnUnmappedClipLeaksNoSourceAndPausesNoMusic) {
  MakeAudio();
  situation.currentScene = "MainScene";
  audio->PlayBgMusic();
  Frames(3);
  engine::LogCapture log;
  int calls = 0;
  audio->PlayAudioById(99, [&](Audio::Source*) { ++calls; }, false, 1.0f, true);
  Frames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(audio->EffectSources().empty());
  EXPECT_EQ(audio->PauseBgMusicCounter(), 0);
  EXPECT_TRUE(audio->MusicSource()->IsPlaying());
  // A pauser cleared away does not leave the counter up.
  audio->PlayAudioByClip(ClipOf("sfx/long.wav"), false, 1.0f, true);
  // No frame runs before the check, so clearing itself must take the pauser off the counter
  // instead of leaving it to the end of the clip.
  audio->ClearAudioSource();
  EXPECT_EQ(audio->PauseBgMusicCounter(), 0);
}

TEST_F(AudioTest, OutsideTheMainSceneAndBattlesTheLoadingMusicPlays) {
  // This music is read as a resource and not from a bundle, so the file goes into the resources
  // folder the fixture gave the engine. Its path can contain folders, which are created first.
  const auto file = folder / "resources" / Audio::LoadingMusicResource;
  std::filesystem::create_directories(file.parent_path());
  io::testing::WriteText(file, engine::testing::Wave(100, 400));
  MakeAudio();
  situation.currentScene = "LoginScene";
  audio->PlayBgMusic();
  Frames(3);
  EXPECT_THAT(MusicName(), ::testing::HasSubstr("loading_bg"));
  EXPECT_TRUE(audio->MusicSource()->IsPlaying());
}

// No frame is stepped in this test, so each pause, stop or resume must take effect within its
// call. The effect loops, which keeps it from ending on its own.
TEST_F(AudioTest, TheEffectsAndTheSceneAmbienceStopPauseAndResumeTogether) {
  MakeAudio();
  // InitSceneAudio gets no pointer: it finds the ambience by this object name.
  auto& ambience = engine::SceneObject::Create("Scene_Audio");
  auto* ambient = ambience.AddComponent<engine::AudioSource>();
  ambient->SetClip(ClipOf("sfx/long.wav"));
  ambient->loop = true;
  ambient->Play();
  audio->InitSceneAudio();
  EXPECT_EQ(audio->SceneAudioSource(), ambient);
  EXPECT_FALSE(ambient->IsPlaying()) << "adopted stopped";
  EXPECT_FALSE(ambient->playOnAwake);
  audio->PlaySceneAudio();
  auto* effect = audio->PlayAudioByClip(ClipOf("sfx/long.wav"), true);
  ASSERT_NE(effect, nullptr);
  // Reads both sources together, so a call that reaches only one of them shows up as an unequal
  // pair.
  const auto both = [&] { return std::make_pair(effect->IsPlaying(), ambient->IsPlaying()); };
  EXPECT_EQ(both(), std::make_pair(true, true));
  audio->PauseSoundEffect();
  EXPECT_EQ(both(), std::make_pair(false, false));
  EXPECT_TRUE(effect->IsPaused() && ambient->IsPaused());
  audio->TurnOffSound();
  audio->ResumeSoundEffect();
  EXPECT_EQ(both(), std::make_pair(false, false)) << "sound off: nothing resumes";
  audio->TurnOnSound();
  audio->ResumeSoundEffect();
  EXPECT_EQ(both(), std::make_pair(true, true));
  audio->StopSoundEffect();
  EXPECT_EQ(both(), std::make_pair(false, false));
  EXPECT_FALSE(effect->IsPaused() || ambient->IsPaused()) << "stopped, not paused";
  audio->TurnOffSound();
  audio->PlaySceneAudio();
  EXPECT_FALSE(ambient->IsPlaying()) << "no ambience with sound off";
}

TEST_F(AudioTest, SilencedActorsAndTheSoundSwitch) {
  MakeAudio();
  // The hook is read only when ConfigActorSilenceState runs, so changing the language needs that
  // call again, as below. Here 1 silences the voices and 0 lets them speak.
  Audio::GameLanguageType = [] { return 1; };
  audio->ConfigActorSilenceState();
  EXPECT_TRUE(audio->IsActorSilenced);
  audio->PlayGuideAudio(ClipOf("sfx/short.wav"));
  EXPECT_FALSE(audio->GuideSource()->IsPlaying());
  EXPECT_EQ(audio->PlayActorDubByClip(ClipOf("sfx/short.wav")), nullptr);
  EXPECT_NE(audio->PlayAudioByClip(ClipOf("sfx/short.wav")), nullptr) << "effects still play";
  Audio::GameLanguageType = [] { return 0; };
  audio->ConfigActorSilenceState();
  audio->PlayGuideAudioById(2);
  Frames(3);
  EXPECT_TRUE(audio->GuideSource()->IsPlaying());
  audio->TurnOffSound();
  EXPECT_EQ(audio->PlayAudioByClip(ClipOf("sfx/short.wav")), nullptr);
  // Sources are made even with the sound off. The total of 15 includes the one the effect above
  // already took.
  audio->PreloadAudioSources();
  Frames(1);
  EXPECT_EQ(audio->EffectSources().size(), 15u);
}

}  // namespace
}  // namespace zarn::test
