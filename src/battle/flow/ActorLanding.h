#pragma once
// Actors dropping into the field and flying out of it. A landing parks the
// avatar outside the world, waits, shows the birth effect, then 0.1 s later
// drops the avatar from 3 units above while it widens from a thin vertical
// line to its full scale over 0.15 s: that is its touch-down. A group of
// actors lands together with one landing sound and calls its callback once,
// with no actor, 0.5 s after its last touch-down.
//
// Each group keeps its own counters, so a group started while another still
// lands does not disturb it; a dead actor counts as landed at once; a landing
// outside a group (isSingleActor false, the client battle's wave enemies) is
// a group of its own. The routines run on the coordinator: a replay stops
// them together with its other routines.
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class SceneObject;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class Actor;
class BattleManager;

class ActorLanding {
public:
  using LandingCallBack = std::function<void(Actor*)>;

  static constexpr const char* kBirthParticle = "ZarnTemplates/Auxiliary/birth_particle";
  static constexpr const char* kDisappearParticle = "ZarnTemplates/Auxiliary/disappear_particle";
  static constexpr int kLandingAudio = 2018;
  static constexpr float kGroupDelay = 0.5f;
  static constexpr float kSingleDelaySpread = 0.8f;
  static constexpr float kEffectLead = 0.1f;
  static constexpr float kDropSeconds = 0.15f;
  static constexpr float kFlySeconds = 0.1f;
  static constexpr float kGroupCallBackDelay = 0.5f;
  static constexpr float kEffectHandBack = 1.0f;
  static constexpr float kDropHeight = 3.0f;

  explicit ActorLanding(BattleManager& manager) noexcept : manager_(manager) {}

  // Lands the actors as one group (dead ones count as landed); with
  // `needAudioEffect` the landing sound plays 0.5 s in.
  void ActorsStartLanding(const std::vector<Actor*>& actors, LandingCallBack callBack, bool needAudioEffect);
  // A single landing (`isSingleActor`: a random 0 to 0.8 s more delay, then
  // callBack(actor) at the touch-down) or a group of one (callBack(null)
  // 0.5 s after the touch-down). A dead actor lands not: a single landing
  // calls back at once, a group of one completes as usual.
  void SingleActorStartLanding(Actor& actor, LandingCallBack callBack, bool isSingleActor, float delayTime, bool isNeedScale);
  // The disappear effect; the avatar narrows and rises over 0.1 s;
  // callBack(actor) once the effect is there. Nothing for a dead actor.
  void SingleActorStartFlying(Actor& actor, LandingCallBack callBack);

private:
  struct Group {
    int total = 0;
    int landed = 0;
    LandingCallBack callBack;
  };

  void Land(Actor& actor, const std::shared_ptr<Group>& group, LandingCallBack single, float delayTime, bool isNeedScale);
  void CountLanded(const std::shared_ptr<Group>& group);
  zarn::engine::Routine LandingRoutine(zarn::engine::Handle<Actor> actor, std::shared_ptr<Group> group,
                                       LandingCallBack single, float delayTime);
  zarn::engine::Routine GroupCompleted(std::shared_ptr<Group> group);
  zarn::engine::Routine LandingSound();
  // Moves the avatar's local scale and position to their targets over `seconds`.
  static zarn::engine::Routine TweenAvatar(zarn::engine::Handle<Actor> actor, zarn::engine::Vector3 toScale,
                                           zarn::engine::Vector3 fromPosition, zarn::engine::Vector3 toPosition,
                                           float seconds);
  void ShowEffect(const std::string& path, const Actor& actor, std::function<void()> shown);
  // Gives a shown effect back to the pool after kEffectHandBack seconds,
  // through the environment of the battle (none once it has ended).
  static void HandBackEffect(zarn::engine::SceneObject* effect);

  BattleManager& manager_;
};

}  // namespace ZarnGamePlay
