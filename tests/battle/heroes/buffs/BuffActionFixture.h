/*
 * Lets a test apply buff rows to actors and a battle that leave texts and plain fields to compare.
 * SetUp of BuffActionTest installs one ActingServices as the battle of BuffManager, and Acting
 * then adds actors to it, each with a hero and an activated manager. A row that is applied reaches
 * the overrides, which append a text to `calls` or change a public field such as stateBits. Where
 * an answer steers the row, a field the test sets beforehand decides it. Actor and services keep
 * separate lists, so the order between calls to the one and to the other is not recorded.
 */
#pragma once
// Fixture of the buff rows that act through the actor and the battle: an
// actor that records what the rows ask of it (skills, moves, looks, widgets)
// as one list of call texts, and battle services that record the battle,
// HUD and sound calls the same way.
#include "BuffFixture.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace buffs_test {

// A skill with a cool-down clock.
struct ClockSkill : FakeSkill {
  bool ready = false;
  int castCount = 1;
  std::vector<std::pair<int, float>> changes;  // (value type, value)
  bool IsReady() const override { return ready; }
  void SetSkillToReady() override { ready = true; }
  // The change is noted but has no effect on `ready`; a test that wants the skill ready after it
  // has to set this itself.
  void ChangeSkillLeftCD(int valueType, float value) override { changes.emplace_back(valueType, value); }
  void SetCastCount(int count) override { castCount = count; }
};

inline std::shared_ptr<ClockSkill> ClockSkillOf(int id, bool ready = false, int releaseType = 0) {
  auto skill = std::make_shared<ClockSkill>();
  skill->id = id;
  skill->ready = ready;
  skill->releaseType = releaseType;
  return skill;
}

struct ActingActor : FakeActor {
  using FakeActor::FakeActor;
  std::vector<std::string> calls;
  std::map<SkillList, std::vector<std::shared_ptr<BuffSkill>>> skills;
  zarn::engine::Vector3 position{};
  zarn::engine::Vector3 moveTo{};
  int stateBits = 0;
  bool hasAvatar = true;
  zarn::engine::Vector3 avatarScale{1, 1, 1};
  zarn::engine::Vector3 oldScale{1, 1, 1};
  bool chargeTarget = true;
  float statusAlpha = 1;
  bool hasStatusBar = true;

  void Record(std::string call) { calls.push_back(std::move(call)); }
  zarn::engine::Vector3 Position() const override { return position; }
  // A list that was never filled comes back empty. The vector is a copy, but its pointers are
  // shared, so what a row does to a skill shows on the test's own ClockSkill.
  std::vector<std::shared_ptr<BuffSkill>> SkillsOf(SkillList list) override { return skills[list]; }
  void ChangeActorSkill(int oldId, int newId, bool keepCd, int level, bool isBack) override {
    Record(fmt::format("swap {}->{} keep={} level={} back={}", oldId, newId, keepCd, level, isBack));
  }
  void IntensiveSkill(const std::vector<float>& row, bool isAdd, int layers) override {
    Record(fmt::format("intensive {} {} x{}", row.size(), isAdd ? "add" : "remove", layers));
  }
  void HandleEffectItems(const std::vector<int>& ids, BuffCarrier* target, std::shared_ptr<BuffSkill>,
                         const zarn::engine::Vector3&) override {
    // `ids` must not be empty, since at(0) throws then. Only the first id goes into the text, and
    // a null target is written as 0.
    Record(fmt::format("effect {} on {}", ids.at(0), target ? target->ActorId() : 0));
  }
  void StartAroundTargetBySpeed(float speed) override { Record(fmt::format("around {}", speed)); }
  void StopAroundTarget() override { Record("stop around"); }
  void AdjustActorBehaviour() override { Record("adjust"); }
  // True as soon as one of the asked bits is set: with stateBits 4, asking for 6 gives true.
  bool IsTurnedOn(int bits) const override { return (stateBits & bits) != 0; }
  void TurnOnBattleState(int bit) override { stateBits |= bit; }
  void TurnOffBattleState(int bit) override { stateBits &= ~bit; }
  void SetMoveToTargetPos(const zarn::engine::Vector3& p) override { moveTo = p; }
  // The call is recorded whether or not a target is found; chargeTarget only sets the answer.
  bool SetActorToCharge(int buffKey) override {
    Record("charge");
    return chargeTarget;
  }
  void NotifySingleEffectCheckSelf() override { Record("check areas"); }
  void ForcetRefreshDefaultAttackTarget() override { Record("retarget"); }
  void SetInTeamFormation(bool on) override { Record(fmt::format("formation {}", on)); }
  zarn::engine::Transform* Node() const override { return &node->GetTransform(); }
  // Each actor gets a scene object of its own when it is built, so Node never returns null unless
  // a test clears this pointer.
  zarn::engine::SceneObject* node = &zarn::engine::SceneObject::Create("actor node");
  bool HasAvatar() const override { return hasAvatar; }
  zarn::engine::Vector3 AvatarLocalScale() const override { return avatarScale; }
  zarn::engine::Vector3 OldLocalScale() const override { return oldScale; }
  // Factors build on oldScale, so they multiply up and can be taken back: x2 and then x0.5 ends at
  // 1 again. The avatar takes the result over, so a different avatarScale set before is lost.
  void ChangeAvatarScale(float factor) override {
    oldScale = oldScale * factor;
    avatarScale = oldScale;
    Record(fmt::format("scale x{:.4f}", factor));
  }
  // Only the text is kept; avatarScale stays as it was, and of both scales just x is written. The
  // fixed four decimals keep factors such as 1/3 comparable as text.
  void TweenAvatarScale(const zarn::engine::Vector3& from, const zarn::engine::Vector3& to, float seconds) override {
    Record(fmt::format("tween {:.4f}->{:.4f} in {}", from.x, to.x, seconds));
  }
  void ChangeActorColor(int preset) override { Record(fmt::format("colour {}", preset)); }
  void ResetActorColor() override { Record("colour reset"); }
  void ChangeActorSpecialEffect(int effect) override { Record(fmt::format("special {}", effect)); }
  void ResetSpecialEffect() override { Record("special reset"); }
  void ChangeActorAvatar(int evolve) override { Record(fmt::format("avatar {}", evolve)); }
  void ShowChatBubble(const std::string& text, bool keep) override { Record(fmt::format("bubble '{}' {}", text, keep)); }
  void DisableChatBubble() override { Record("bubble off"); }
  // Without a status bar the alpha stays as it was and the caller is told false.
  bool SetStatusBarAlpha(float alpha) override {
    if (hasStatusBar) statusAlpha = alpha;
    return hasStatusBar;
  }
  bool SetNumberFloatingAlpha(float) override { return false; }
};

struct ActingServices : FakeServices {
  bool clientBattle = true;
  BuffCarrier* boss = nullptr;
  std::vector<BuffCarrier*> team;
  std::map<int, std::vector<BuffCarrier*>> locked;
  std::vector<std::string> calls;
  bool hud = true;

  bool IsClientBattle() const override { return clientBattle; }
  BuffCarrier* CurrentBoss() const override { return boss; }
  std::vector<BuffCarrier*> PlayerTeam() const override { return team; }
  zarn::engine::Transform* TeamCenterLocator() const override { return center; }
  zarn::engine::Transform* center = &zarn::engine::SceneObject::Create("team centre").GetTransform();
  // Any node other than the team centre is written as "hero", a null one too.
  void TransferSingle(int type, float angle, zarn::engine::Transform* node) override {
    calls.push_back(fmt::format("transfer {} {} {}", type, angle, node == center ? "centre" : "hero"));
  }
  void UpdateCameraForTransfer() override { calls.push_back("camera"); }
  void ShowTipPanel(const std::string& panel) override { calls.push_back("panel " + panel); }
  void NotifyScripts(int notification) override { calls.push_back(fmt::format("notify {}", notification)); }
  // Null outside client battles, so a caller has to check before it looks up a skill's targets.
  std::map<int, std::vector<BuffCarrier*>>* LockedSkillEffectTargets() override { return clientBattle ? &locked : nullptr; }
  // With the HUD switched off nothing is recorded, and false tells the caller that the mark was
  // not shown.
  bool SetMarkdeEffect(bool isAdd, int text) override {
    if (hud) calls.push_back(fmt::format("marked {} {}", isAdd, text));
    return hud;
  }
  std::string LocaleText(const std::string& key) const override { return "text of " + key; }
};

class BuffActionTest : public BuffTest {
protected:
  // The base SetUp has to run first, as the services are replaced after it. `services` and
  // `acting` then point to the same object, and BuffManager has to be given it too, or the rows
  // would not call the object the tests read.
  void SetUp() override {
    BuffTest::SetUp();
    acting = std::make_shared<ActingServices>();
    services = acting;
    BuffManager::SetBattleServices(acting);
  }
  // The raw pointer is registered before the unique_ptr is moved into `actors`. The move leaves
  // the actor at its address, so the entry in the services and the returned reference hold as long
  // as `actors` keeps it.
  ActingActor& Acting(int id, int side = 1) {
    auto actor = std::make_unique<ActingActor>(id, side, Bare(id));
    actor->manager->OnActivated();
    ActingActor& out = *actor;
    services->actors[id] = actor.get();
    actors.push_back(std::move(actor));
    return out;
  }
  std::shared_ptr<ActingServices> acting;
};

}  // namespace buffs_test
