/*
 * Stages one hero's recruit show as a chain of asynchronous steps. StartYouShow resets the screen
 * and asks for the model; the load callback places it under HeroPoint and starts StartShow, which
 * requests the skill performer, dresses the stage and hands over to PlayEffect for the timed part.
 * Loads cannot be cancelled, so they carry the value of show_ they began with, and Reset raises it
 * to turn late arrivals away. Reset must come before a new load, since it also destroys what
 * heroDic and skill still hold.
 */
#include "ui/showcase/HeroDrunbySceneUI.h"

#include "ui/showcase/ShowcaseServices.h"

#include "battle/actors/SkillBehaviour.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/Events.h"
#include "shell/SceneFlowSeams.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UITweener.h"

#include <fmt/format.h>

namespace ZarnGameUI {

ZARN_COMPONENT(HeroDrunbySceneUI);

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::Routine;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::engine::WaitSeconds;

namespace {

// An empty reference is passed over, so a scene may leave out an object without the callers
// checking for it.
void Show(const HeroDrunbySceneUI::ObjectRef& object, bool on) {
  if (SceneObject* o = object.Get()) o->SetActive(on);
}

// The object fields first, in the order of OnCreated's list, then the tweens.
constexpr const char* kRefFields[] = {"Camera",         "HeroPoint",  "Hero",        "Room",
                                      "Stage",          "TransfromPoint", "UpStarOrQualityEffect",
                                      "HaloEffect",     "BirthEffect",    "TweenTransform", "StageTweenPos"};

}  // namespace

// Only stores paths and times. OnCreated turns the paths into objects, so it relies on this having
// run first.
void HeroDrunbySceneUI::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "HeroDrunbySceneUI");
  f.Read("Leaves", leafPaths_);
  for (const char* key : kRefFields) {
    std::string path;
    f.Read(key, path);
    // A blank path stays out of the map, so OnCreated treats the field as unset and logs no error
    // for it.
    if (!path.empty()) paths_[key] = path;
  }
  f.Read("WaitBirthTime", WaitBirthTime);
  f.Read("WaitEffectTime", WaitEffectTime);
}

void HeroDrunbySceneUI::OnCreated() {
  // Returns null in two cases: silently for a field without a path, and with an error for a path
  // that leads to no object.
  const auto resolve = [this](const char* key) -> SceneObject* {
    const auto found = paths_.find(key);
    if (found == paths_.end()) return nullptr;
    SceneObject* object = zarn::ui::ResolvePath(Object(), found->second);
    if (!object) Log::Error("HeroDrunbySceneUI: {} \"{}\" names no object", key, found->second);
    return object;
  };
  for (const std::string& path : leafPaths_) {
    if (SceneObject* leaf = zarn::ui::ResolvePath(Object(), path)) {
      Leaves.emplace_back(leaf);
    } else {
      Log::Error("HeroDrunbySceneUI: the leaf \"{}\" names no object", path);
    }
  }
  // Paired by index with kRefFields: these nine references match its first nine names, and the two
  // tweens at its end are resolved by name below. A field added to one list must go into the other
  // at the same position, or the references after it get the wrong objects.
  ObjectRef* refs[] = {&Camera,         &HeroPoint,             &Hero,       &Room,       &Stage,
                       &TransfromPoint, &UpStarOrQualityEffect, &HaloEffect, &BirthEffect};
  for (std::size_t i = 0; i < std::size(refs); ++i) {
    if (SceneObject* o = resolve(kRefFields[i])) *refs[i] = o;
  }
  if (SceneObject* o = resolve("TweenTransform")) TweenTransform = o->GetComponent<zarn::ui::TweenTransform>();
  if (SceneObject* o = resolve("StageTweenPos")) StageTweenPos = o->GetComponent<zarn::ui::TweenPosition>();
  // Taken once, when the screen is created. The default services give null here, and Reset then
  // leaves the field of view alone.
  ermca = ShowcaseServices::Current().RenderFacade();
}

void HeroDrunbySceneUI::OnDeactivated() { Reset(); }

void HeroDrunbySceneUI::StartYouShow(int heroCid) {
  Reset();
  CreateHero(heroCid);
}

void HeroDrunbySceneUI::Reset() {
  ShowcaseServices& services = ShowcaseServices::Current();
  if (auto* facade = ermca.Get()) facade->SetMainCameraFOV(kCameraFieldOfView);
  if (SceneObject* camera = Camera.Get()) services.SwitchCameraToStatic(*camera);

  // A load begun as show 3 finds 4 here after a reset: its model is not instantiated, and its
  // performer is unloaded and destroyed.
  ++show_;
  // Must come before the models go: a routine still waiting would otherwise wake later, show the
  // leaves or the hero again and call OnFinish for a show that has ended.
  StopAllRoutines();
  Show(BirthEffect, false);
  for (const ObjectRef& leaf : Leaves) Show(leaf, false);
  if (SceneObject* point = HeroPoint.Get(); point && TransfromPoint.Get()) {
    const auto& start = TransfromPoint->GetTransform();
    auto& t = point->GetTransform();
    t.SetLocalPosition(start.LocalPosition());
    t.SetLocalScale(start.LocalScale());
    t.SetLocalRotation(start.LocalRotation());
  }
  if (SceneObject* stage = Stage.Get()) stage->GetTransform().SetLocalPosition(stagePos);
  if (auto* tween = StageTweenPos.Get()) tween->SetEnabled(false);
  Show(UpStarOrQualityEffect, false);
  Show(HaloEffect, false);

  for (auto& [heroCid, model] : heroDic) {
    if (SceneObject* o = model.Get()) SceneObject::Destroy(o);
    // The first pass clears skill, so the performer is destroyed once however many heroes the map
    // holds. The loop is sure to reach it, because StartShow requests a performer only after the
    // model has been entered in heroDic.
    if (ZarnGamePlay::SkillBehaviour* performer = skill.Get()) {
      SceneObject::Destroy(&performer->Object());
      services.UnloadSkill(*performer);
      skill = nullptr;
    }
    // The record is looked up by the map's key, because characterItem belongs to the hero
    // requested last, and not necessarily to this entry.
    if (const auto record = services.HeroCharacter(heroCid)) {
      services.ReleasePanelAsset(kPanelName, (*record)->HighTemplateURL);
      if (!(*record)->DrunbyActionPath.empty()) services.ReleasePanelAsset(kPanelName, (*record)->DrunbyActionPath.front());
    }
  }
  heroDic.clear();
}

// The search is a case-sensitive substring match, so "Hero_Recruit_01" counts and "recruit" does
// not. A missing animator or clip table ends in the default as well.
float HeroDrunbySceneUI::GetAnimationClipLength() const {
  const zarn::engine::Animator* animator = heroAnimator.Get();
  const zarn::engine::AnimationClipTable* table = animator ? animator->ClipTable() : nullptr;
  if (table) {
    for (const auto& clip : table->Clips()) {
      if (clip.clip.find(kRecruitTrigger) != std::string::npos) return clip.length;
    }
  }
  return kDefaultRecruitLength;
}

// True also guarantees that characterItem is set and that its path list has a front element, which
// the callers then read without a further check.
bool HeroDrunbySceneUI::HasDrunbyAction() const { return characterItem && !(*characterItem)->DrunbyActionPath.empty(); }

void HeroDrunbySceneUI::CreateHero(int heroCid) {
  ShowcaseServices& services = ShowcaseServices::Current();
  characterItem = services.HeroCharacter(heroCid);
  if (!characterItem) {
    Log::Error("HeroDrunbySceneUI: hero {} has no character record; nothing is shown", heroCid);
    return;
  }
  // Every show begins with a reset, which empties heroDic: the model is
  // always loaded anew.
  const std::string path = (*characterItem)->HighTemplateURL;
  const unsigned show = show_;
  // The callback holds a handle and not the bare pointer, since the screen may be destroyed while
  // the bundle loads. The template pointer it passes on is borrowed for that call.
  services.LoadAssetAsync(path, [self = Handle<HeroDrunbySceneUI>(this), heroCid, show,
                                 path](const AssetBundleManagement::AssetLoader::AssetPtr& asset) {
    const auto model = zarn::engine::AssetAs<zarn::engine::TemplateAsset>(asset);
    if (HeroDrunbySceneUI* screen = self.Get()) screen->OnModelLoaded(heroCid, show, path, model ? &model->Value() : nullptr);
  });
}

void HeroDrunbySceneUI::OnModelLoaded(int heroCid, unsigned show, const std::string& path,
                                      const zarn::engine::Template* model) {
  ShowcaseServices& services = ShowcaseServices::Current();
  if (!model) {
    Log::Error("HeroDrunbySceneUI: the model {} of hero {} is not a template; nothing is shown", path, heroCid);
    return;
  }
  // The panel releases the bundle with its other assets, also when this load
  // belongs to a show that was reset meanwhile.
  services.RegisterPanelAsset(kPanelName, path);
  if (show != show_ || !IsActiveAndEnabled()) {
    Log::Message("HeroDrunbySceneUI: the model {} arrived after its show was reset", path);
    return;
  }
  SceneObject* hero = zarn::engine::SceneManager::Instantiate(*model, HeroPoint.Get());
  if (!hero) return;
  auto& t = hero->GetTransform();
  t.SetLocalPosition(Vector3{});
  t.SetLocalRotation(zarn::engine::Quaternion::Identity());
  // characterItem can be read here without a check: show_ still matches, so no later StartYouShow
  // has replaced the record that CreateHero found.
  services.ScaleModel(*hero, services.HeroScalingSize((*characterItem)->InitialId));
  // Kept hidden while the stage is prepared; PlayEffect brings it out.
  hero->SetActive(false);
  // Entered before the show begins, so that a reset at any later moment finds the model and
  // destroys it.
  heroDic[heroCid] = hero;
  Begin(*hero);
}

// An animator on the model's root is preferred, then the first among its children. With neither,
// the show still runs: the trigger is skipped and the default clip length is used.
void HeroDrunbySceneUI::Begin(SceneObject& model) {
  Hero = &model;
  heroAnimator = model.GetComponent<zarn::engine::Animator>();
  if (!heroAnimator.Get()) {
    const auto animators = model.GetComponentsInChildren<zarn::engine::Animator>(true);
    if (!animators.empty()) heroAnimator = animators.front();
  }
  StartRoutine(StartShow());
}

Routine HeroDrunbySceneUI::StartShow() {
  ShowcaseServices& services = ShowcaseServices::Current();
  // Requested first so that it can load while the show is already under way. With WaitBirthTime 1
  // and WaitEffectTime 1.5 it has 0.2 + 1 + 1.5 = 2.7 s to arrive before PlayEffect needs it.
  if (HasDrunbyAction()) {
    const std::string path = (*characterItem)->DrunbyActionPath.front();
    services.InstantiateSkill(path, [self = Handle<HeroDrunbySceneUI>(this), show = show_,
                                     path](ZarnGamePlay::SkillBehaviour* performer) {
      if (!performer) return;
      ShowcaseServices& current = ShowcaseServices::Current();
      current.RegisterPanelAsset(kPanelName, path);
      HeroDrunbySceneUI* screen = self.Get();
      if (!screen || screen->show_ != show) {
        // Its show was reset before it arrived: it would never be destroyed.
        current.UnloadSkill(*performer);
        SceneObject::Destroy(&performer->Object());
        return;
      }
      screen->skill = performer;
    });
  }
  Show(Room, true);
  // With IsNewHero set, both effects stay hidden, and PlayEffect holds the model back until
  // WaitEffectTime has passed too.
  Show(HaloEffect, !IsNewHero);
  Show(BirthEffect, !IsNewHero);
  if (SceneObject* model = Hero.Get()) {
    // Brings tall models down to the limit: with heroMaxHeight 1.7, a capsule 2.0 high gives 1.7 /
    // 2.0 = 0.85 on each axis. A model at or below the limit, or without a capsule on its root,
    // keeps its scale.
    if (const auto* capsule = model->GetComponent<zarn::engine::CapsuleVolume>(); capsule && capsule->height > heroMaxHeight) {
      const float scale = heroMaxHeight / capsule->height;
      model->GetTransform().SetLocalScale(Vector3{scale, scale, scale});
    }
  }
  co_await WaitSeconds(kLeavesDelay);
  for (const ObjectRef& leaf : Leaves) Show(leaf, true);
  StartRoutine(PlayEffect());
}

Routine HeroDrunbySceneUI::PlayEffect() {
  ShowcaseServices& services = ShowcaseServices::Current();
  // A show starts only once its character's record is in.
  const int heroCid = characterItem ? (*characterItem)->ItemID : 0;
  ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("recruit show: hero {} on the stage", heroCid));
  Show(UpStarOrQualityEffect, true);
  services.PauseBgMusic();
  services.PlaySound(kShowSound, 1.0f);
  co_await WaitSeconds(WaitBirthTime);

  if (!IsNewHero) Show(Hero, true);
  co_await WaitSeconds(WaitEffectTime);

  Show(Hero, true);
  ZarnGamePlay::SkillBehaviour* performer = skill.Get();
  // The performer is null when it is still loading or could not be made, and the animator's
  // trigger then takes its place, so the show never waits for a load.
  if (HasDrunbyAction() && performer && Hero.Get()) {
    ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("recruit show: hero {} performs its recruit skill", heroCid));
    services.PerformShow(*performer, *Hero);
  } else {
    ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("recruit show: hero {} plays \"{}\"", heroCid, kRecruitTrigger));
    if (HasDrunbyAction()) Log::Warning("HeroDrunbySceneUI: the recruit skill has not arrived; the animator plays it");
    if (auto* animator = heroAnimator.Get()) animator->SetTrigger(kRecruitTrigger);
  }
  // The length comes from the animator's clip in both branches, also when the performer plays the
  // action.
  co_await WaitSeconds(GetAnimationClipLength() + kAfterRecruit);

  // Stays 0 without a TweenTransform. StageTweenPos runs alongside and does not lengthen the wait.
  float tweenTime = 0.0f;
  if (auto* tween = TweenTransform.Get()) {
    tween->ResetToBeginning();
    tween->PlayForward();
    tweenTime = tween->delay + tween->duration;
  }
  if (auto* tween = StageTweenPos.Get()) {
    tween->ResetToBeginning();
    tween->PlayForward();
  }
  // Sent as the closing tweens start; code that needs them finished should use OnFinish.
  services.PostScriptEvent(ZarnNotification::Events::LUA_EVENT_HERO_DRUNBY_ANIMATION);
  ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("recruit show: hero {} leaves the stage", heroCid));
  co_await WaitSeconds(tweenTime);

  // Reached only by a show that ran to its end, since Reset stops the routine before this point.
  if (OnFinish) OnFinish();
}

}  // namespace ZarnGameUI
