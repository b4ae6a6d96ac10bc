#pragma once
// What the battle panel asks of its neighbours that stand above it or are not
// built yet: the panel manager's tip and script panels, the scripts' guide
// flags, the client battle's section and escort facts, the server battle's
// calls, the device ping and the music. The start-up library installs the
// real one (BattleHudServices::Install); every default keeps the panel
// working alone: it answers "nothing there", does nothing, and logs once that
// it was used.
//
// The coordinator's own neighbours (sounds, the server clock, the global
// settings, the player's level and data) are read through the battle
// coordinator's environment when one is running; the texts through the
// locale's formatter and the local settings from the temporary data file.
#include "platform/engine/Template.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ZarnGamePlay {
class Actor;
}  // namespace ZarnGamePlay

namespace ZarnGameUI {

class BattleMainUI;

class BattleHudServices {
public:
  // A parameter of a tip panel, read by position by the panel's script.
  using PanelArg = std::variant<bool, int, std::string>;
  // The first escorted actor's distance covered and its path's length, and
  // the distance the player's team has covered.
  struct EscortDistances {
    float through = 0;
    float total = 0;
    float player = 0;
  };

  virtual ~BattleHudServices() = default;

  // The services in use (the defaults until Install).
  [[nodiscard]] static BattleHudServices& Get();
  // Null restores the defaults.
  static void Install(std::shared_ptr<BattleHudServices> services);

  // --- panels of the panel manager
  virtual void ShowTipPanel(const std::string& name, const std::vector<PanelArg>& args);
  virtual void CloseTipPanel(const std::string& name);
  [[nodiscard]] virtual bool IsTipPanelOpen(const std::string& name) const;
  // A script panel on the panel stack, destroyable, without parameters.
  virtual void ShowScriptPanel(const std::string& name);
  [[nodiscard]] virtual bool IsInLoadingPanel() const;
  // The confirm dialog (ConfirmCancelPanel) with its default buttons;
  // `confirm` runs on its "yes".
  virtual void ShowConfirmPanel(const std::string& text, std::function<void()> confirm);

  // A built-in template by its path (the panel's buttons); empty, with the
  // error in the log, when there is none.
  [[nodiscard]] virtual zarn::engine::Template LoadTemplate(const std::string& path) const;

  // --- the scripts
  [[nodiscard]] virtual bool IsInGuide() const;
  [[nodiscard]] virtual bool IsInFirstBattleGuide() const;
  // A guide function of the scripts ("TriggerPointAvatarGuide",
  // "TeacherBattleToGuideMode", "IntoFirstBattleGuideMode"), with its numbers.
  virtual void CallGuideFunction(const std::string& name, const std::vector<float>& args);
  // The scripts' "IntoFirstBattleGuideModeFunc" with the panel whose skill
  // bar has just been revealed.
  virtual void IntoFirstBattleGuideMode(BattleMainUI& panel);

  // --- the client battle
  // The client battle's 1-based section and its number of sections; 0 without a client battle.
  [[nodiscard]] virtual int CurrentBattleSection() const;
  [[nodiscard]] virtual int BattleSectionsCount() const;
  [[nodiscard]] virtual int StratagemHeroesCount() const;
  [[nodiscard]] virtual EscortDistances Escort() const;
  // Together 1, Separation 2.
  virtual void SetPlayerTeamStrategyMoving(int strategy);

  // --- the server battle
  [[nodiscard]] virtual int BountySubStage() const;
  // The signed-in player's team soul in the running server battle; null when
  // there is none.
  [[nodiscard]] virtual ZarnGamePlay::Actor* ServerTeamSoul() const;
  virtual void QuitAllianceBossBattle(bool isForce);
  virtual void SkipPVPBattle();
  virtual void ChangeAutoBattle(bool isAuto);

  // --- devices and audio
  [[nodiscard]] virtual int PingValue() const;
  virtual void StopBgMusic();
  virtual void PlayBgMusic();
  // One sound at volume 1, the music not paused.
  virtual void PlayOneShotAudio(int audioId);

  // --- clock, texts, settings and the player
  // Whole seconds.
  [[nodiscard]] virtual std::int64_t ServerTimeStamp() const;
  // The locale text of the key with "{1}", "{2}", ... filled by the arguments.
  [[nodiscard]] virtual std::string Text(std::string_view key, const std::vector<std::string>& args) const;
  [[nodiscard]] virtual float GlobalSetting(const std::string& name) const;
  [[nodiscard]] virtual int PlayerLevel() const;
  // The player data value at a "&&" path as an integer (0 when missing).
  [[nodiscard]] virtual int PlayerDataInt(const std::string& path) const;
  // The "Settings" entry of the temporary data file; none when missing.
  [[nodiscard]] virtual std::optional<zarn::io::Json> LocalSettings() const;
};

}  // namespace ZarnGameUI
