/*
 * Ties the battle coordinator to the rest of the client. ConnectBattle finds or adds the battle
 * components on the start-up object, hands the coordinator its services, then installs
 * coordinator-backed answers for actors, skills, hero attributes and map heroes. The two classes
 * before it are the answers in the other direction: they look up the Daemon registry on each call
 * instead of keeping pointers, so a component that appears or goes away later is noticed at the
 * next call. When the registry has nothing to offer, they give a neutral value, do nothing, or
 * pass the question to the base class. DisconnectBattle puts the seams back.
 */
#include "startup/BattleConnections.h"

#include "battle/actors/Actor.h"
#include "battle/actors/warheads/WarHeadEventRelay.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattleSceneFlow.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/ClientBattleManagerRunner.h"
#include "battle/flow/InputManager.h"
#include "battle/flow/CoordinatorServices.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/buffs/BuffEventIndex.h"
#include "battle/skills/Skill.h"
#include "channel/DeviceStatusMonitor.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/Player.h"
#include "platform/engine/SceneObject.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/SceneRenderingControllerConsole.h"
#include "shell/Audio.h"
#include "shell/SceneFlowSeams.h"
#include "shell/TimeManager.h"
#include "startup/BattleHudConnection.h"
#include "startup/ClientBattleEndServices.h"
#include "startup/Daemon.h"
#include "startup/SkillTargetRaysConnection.h"
#include "startup/StoryConnection.h"

namespace ZarnDaemon {

namespace {

using ZarnGamePlay::BattleManager;

// The coordinator's environment from the start-up registry, with the battle
// screen as its panel.
class RegistryBattleEnvironment final : public ZarnGamePlay::BattleFlowEnvironment {
public:
  // Show returns false before it touches the callback, and on success it has already run it. So
  // `shown` is still whole when it is moved into the base class, and it is not run by both.
  void ShowBattlePanel(std::function<void()> shown) override {
    // Without its template the battle goes on with the recording stand-in.
    if (!hud_.Show(shown)) BattleFlowEnvironment::ShowBattlePanel(std::move(shown));
  }
  // Falls back the same way as ShowBattlePanel: once the real panel is gone, or was never made,
  // the base class's panel is the one found.
  [[nodiscard]] std::shared_ptr<ZarnGamePlay::BattleMainUI> FindBattlePanel() override {
    auto panel = hud_.Find();
    return panel ? panel : BattleFlowEnvironment::FindBattlePanel();
  }
  void DestroyBattlePanel() override {
    hud_.Destroy();
    BattleFlowEnvironment::DestroyBattlePanel();
  }
  [[nodiscard]] int GraphicsQualityTier() const override { return static_cast<int>(Daemon::GraphicsQualityTiers); }
  // Rendering through the render facade and the scene's tier console.
  void EnableSceneRenderController(int tiers, int index) override {
    // Looked up by name at each call, so the container of the current scene is used. A scene
    // without the container, or a container without the console, leaves the tiers as they are.
    zarn::engine::SceneObject* container = zarn::engine::SceneObject::Find("SceneRenderingControllerContainer");
    auto* console = container ? container->GetComponent<ZarnRender::SceneRenderingControllerConsole>() : nullptr;
    if (console) console->EnableSceneRenderingController(static_cast<ZarnRender::SceneRenderingControllerTiers>(tiers), index);
  }
  void DeleteAllPlanarShadowCasters() override { ZarnRender::PellumarRenderMasterControlAgent::DeleteAllPlanarShadowCasters(); }
  void SetAux1Layer(bool on, int maskEffect) override {
    if (auto* facade = Daemon::RenderMasterControlAgent.Get()) {
      facade->ToggleAux1Layer(on);
      facade->SetAux1LayerMaskEffect(static_cast<ZarnRender::Aux1LayerMaskEffect>(maskEffect));
    }
  }
  void SetSSRPlainHeightLocator(zarn::engine::SceneObject* marker) override {
    // A null marker is passed on as a null transform instead of being skipped, so the facade hears
    // of it too.
    if (auto* facade = Daemon::RenderMasterControlAgent.Get()) facade->SetSSRPlainHeightLocator(marker ? &marker->GetTransform() : nullptr);
  }
  // The player getters read 0 while the registry has no player, so a caller cannot tell that case
  // from a true 0.
  [[nodiscard]] int PlayerDiamonds() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->Diamonds() : 0;
  }
  [[nodiscard]] int PlayerXP() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->XP() : 0;
  }
  [[nodiscard]] int PlayerLevel() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->Level() : 0;
  }
  [[nodiscard]] int InventoryCount(int itemId) const override {
    return ZarnGamePlay::InstanceDataManager::GetInstance().GetInventoryCount(itemId);
  }
  [[nodiscard]] std::vector<int> PlayerTeamIds() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->PlayerTeamIds : std::vector<int>{};
  }
  [[nodiscard]] std::int64_t ServerTime() const override {
    const ZarnGamePlay::TimeManager* clock = Daemon::TimeManager.Get();
    // Without a clock the base class answers, not 0, since 0 would itself read as a time.
    return clock ? clock->GetServerTimeStamp() : BattleFlowEnvironment::ServerTime();
  }
  [[nodiscard]] std::int64_t TimeStampOfHourToday(int hour) const override {
    const ZarnGamePlay::TimeManager* clock = Daemon::TimeManager.Get();
    // The second argument is the number of days to add; 0 keeps the result on today. Hour 5 asks
    // for today's point at 5.
    return clock ? clock->GetTimeStampWithPointBaseOnToday(hour, 0) : BattleFlowEnvironment::TimeStampOfHourToday(hour);
  }
  void PauseMusic(bool paused) override {
    // The conditional expression only picks which of the two calls to make; its value is not used.
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) paused ? audio->PauseBgMusic() : audio->ResumeBgMusic();
  }
  void PauseSoundEffects(bool paused) override {
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) paused ? audio->PauseSoundEffect() : audio->ResumeSoundEffect();
  }
  void PlayBgMusic() override {
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PlayBgMusic();
  }
  void ClearAudioSource() override {
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->ClearAudioSource();
  }
  void PlayOneShotAudio(int audioId) override {
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PlayAudioById(audioId);
  }
  void StopStory() override { StopBattleStories(); }
  void PrepareStory(int storyId) override { PrepareBattleStory(storyId); }
  void SetPingSignal(bool on) override {
    if (auto* monitor = ZarnAux::DeviceStatusMonitor::Instance()) on ? monitor->EnablePingSingal() : monitor->DisablePingSingal();
  }

private:
  // Lives inside the environment, which the coordinator's services hold by shared pointer, so the
  // panel's handle and link last as long as the environment does.
  BattleHudPanel hud_;
};

// The client battle's heroes, with the registry's player.
class RegistryBattleHeroSource final : public ZarnGamePlay::BattleHeroSource {
public:
  // Returns a copy, so the caller's list does not follow later changes to the player's team. No
  // player gives an empty team, and PlayerUID then gives 0.
  [[nodiscard]] std::vector<int> PlayerTeamIds() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->PlayerTeamIds : std::vector<int>{};
  }
  [[nodiscard]] int PlayerUID() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->UID : 0;
  }
};

}  // namespace

void ConnectBattle(zarn::engine::SceneObject& startUpObject) {
  // A component the scene brought is kept with its settings, and one is added only when it is
  // missing. A second call on the same object therefore finds the first call's components instead
  // of doubling them.
  BattleManager* manager = startUpObject.GetComponent<BattleManager>();
  if (!manager) manager = startUpObject.AddComponent<BattleManager>();
  BattleManager::Instance = manager;
  auto* client = startUpObject.GetComponent<ZarnGamePlay::ClientBattleManager>();
  if (!client) client = startUpObject.AddComponent<ZarnGamePlay::ClientBattleManager>();
  // The client gets its manager and its hero source before the runner below wraps it, so it is
  // fully set up by the time the coordinator can reach it.
  client->SetBattleManager(manager);
  client->SetHeroSource(std::make_shared<RegistryBattleHeroSource>());
  if (!startUpObject.GetComponent<ZarnDaemon::InputManager>()) startUpObject.AddComponent<ZarnDaemon::InputManager>();
  ZarnGamePlay::BattleFlowServices services;
  services.Client = std::make_shared<ZarnGamePlay::ClientBattleManagerRunner>(client);
  services.Environment = std::make_shared<RegistryBattleEnvironment>();
  services.End = std::make_shared<ClientBattleEndServices>();
  // Moved in whole, so `services` must not be read after this line. Client, environment and end
  // services arrive together, and the coordinator is not left with only some of them.
  manager->SetServices(std::move(services));
  SceneFlowSeams::InstallBattle(manager->SceneFlow());
  ConnectSkillTargetRays(*manager);
  ConnectBattleHud();

  // Takes a copy, changes the one entry and sets it back. Building a fresh ActorServices instead
  // would drop the other entries, among them Warheads, which is used a few lines below.
  ZarnGamePlay::ActorServices actors = ZarnGamePlay::Actor::Services();
  actors.Battle = std::make_shared<ZarnGamePlay::CoordinatorActorServices>();
  ZarnGamePlay::Actor::SetServices(std::move(actors));
  // The buff and warhead event relays live as long as the process; made now,
  // their bus handlers stand before the first battle as after every one.
  (void)ZarnGamePlay::BuffEventIndex::Instance();
  (void)ZarnGamePlay::Actor::Services().Warheads->EventRelay();
  ZarnGamePlay::Skill::SetBattleServices(std::make_shared<ZarnGamePlay::CoordinatorSkillServices>());
  ZarnGamePlay::BattleAttributeManager::GetInstance().SetBattleFacts(std::make_shared<ZarnGamePlay::CoordinatorHeroFacts>());
  ZarnGamePlay::MapHeroBattle::Set(std::make_shared<ZarnGamePlay::CoordinatorMapHeroBattle>());
  // The buff engine's services (ClientBuffBattleServices, installed by the
  // start-up object) answer from the coordinator too.
}

// Cuts the links and leaves the components on the start-up object. The actor services are again
// copied and put back so that only Battle is cleared. The coordinator's own handle is reset last,
// after the seams that answer through it have been taken out.
void DisconnectBattle() {
  DisconnectBattleHud();
  SceneFlowSeams::InstallBattle(nullptr);
  ZarnGamePlay::ActorServices actors = ZarnGamePlay::Actor::Services();
  actors.Battle = nullptr;
  ZarnGamePlay::Actor::SetServices(std::move(actors));
  ZarnGamePlay::Skill::SetBattleServices(nullptr);
  ZarnGamePlay::BattleAttributeManager::GetInstance().SetBattleFacts(nullptr);
  ZarnGamePlay::MapHeroBattle::Set(nullptr);
  BattleManager::Instance.Reset();
}

}  // namespace ZarnDaemon
