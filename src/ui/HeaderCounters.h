#pragma once
// The counters of the player's assets on the header bar: one component each,
// showing a number from the player's data in its Label. A counter refreshes on
// its first frame, each time it is activated and, while active, on
// "refresh_header_assets"; a tap on its button (OnButton) writes the log line
// "<Counter> Button" and mostly opens a panel.
//
//   Coin          coins; opens the welfare activities (153) once module 75 is
//                 unlocked, else the tip "ui_carnival_functionNoOpen"
//   Diamond       diamonds; opens the shop (9) unless the server switched
//                 recharging off (function 56), else its tip
//   Energy        energy / the level's cap, in green above the cap; also
//                 regenerates on "refresh_player_energy"; opens BuyEnergyPanel
//   Alliance, DKP alliance money and DKP; open ItemGetWayPanel with ItemID
//   Crusade, TalentEnergy, TalentStone (inventory item 121, the last count
//                 seen when the item is gone): the log line only
//
// Energy regeneration: below the cap, the whole periods of
// "energyRegenerationRate" seconds since the energy time stamp are added (the
// sum may pass the cap; the rest of a period is dropped) and the time stamp
// becomes the server's now.
//
// What they read beyond the player's data store, and the panels they open, go
// through HeaderSources (defaults: the tables, the scene's clock and the panel
// manager). Main thread only.
#include "net/data/Player.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"
#include "records/panels/PanelRecords.h"
#include "ui/PanelParam.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::ui {
class UILabel;
}
namespace ZarnNotification {
class EventHandler;
class ZarnEventArgs;
}

namespace ZarnGameUI {

class HeaderSources {
public:
  virtual ~HeaderSources() = default;
  // The player component of the scene, or null.
  [[nodiscard]] virtual ZarnGamePlay::Player* CurrentPlayer();
  // The energy cap of the user level; none (logged) when the level has no record.
  [[nodiscard]] virtual std::optional<int> EnergyCap(int level);
  // Seconds per energy point, as a whole number; none (logged) when unreadable.
  [[nodiscard]] virtual std::optional<int> EnergyRegenerationRate();
  // The server clock's now in seconds, or none without a clock.
  [[nodiscard]] virtual std::optional<std::int64_t> ServerTimeStamp();
  [[nodiscard]] virtual std::optional<ZarnGamePlay::ModuleListItemData> Module(int id);
  [[nodiscard]] virtual std::string Localized(std::string_view key);
  virtual void ShowTipPanel(const std::string& name, PanelParams param);
  // Opens a panel on the panel stack; the top panel closes once it is shown.
  virtual void OpenPanelClosingTop(const std::string& name, PanelParams param);
};

class HeaderCounter : public zarn::engine::Component {
public:
  zarn::engine::Handle<zarn::ui::UILabel> Label;

  [[nodiscard]] virtual int Count() const = 0;
  virtual void Refresh();
  virtual void OnButton();

  // Null restores the defaults.
  static void SetSources(std::shared_ptr<HeaderSources> sources);
  [[nodiscard]] static HeaderSources& Sources();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  // The class name, which the button's log line begins with.
  [[nodiscard]] virtual const char* CounterName() const noexcept = 0;
  [[nodiscard]] virtual std::string LabelText() const { return std::to_string(Count()); }
  [[nodiscard]] static ZarnGamePlay::Player* PlayerData();

  void OnCreated() override;
  void OnFirstFrame() override { Refresh(); }
  void OnActivated() override;
  void OnDeactivated() override;
  virtual void Listen(bool on);
  static void Subscribe(std::string_view event, const ZarnNotification::EventHandler& handler, bool on);
  void OnRefreshHeaderAssets(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

private:
  std::string labelPath_;
};

class Coin : public HeaderCounter {
public:
  static constexpr int kModuleId = 75;
  static constexpr std::int64_t kWelfarePage = 153;
  zarn::engine::Handle<zarn::engine::SceneObject> DiscountTag;
  zarn::engine::Handle<zarn::ui::UILabel> DiscountValue;
  [[nodiscard]] int Count() const override;
  void OnButton() override;

protected:
  [[nodiscard]] const char* CounterName() const noexcept override { return "Coin"; }
};

class Diamond : public HeaderCounter {
public:
  static constexpr std::int64_t kShopPage = 9;
  [[nodiscard]] int Count() const override;
  void OnButton() override;
  [[nodiscard]] bool IsClose() const noexcept { return _isClose; }

protected:
  [[nodiscard]] const char* CounterName() const noexcept override { return "Diamond"; }
  void OnFirstFrame() override;

private:
  int _gameRechargeToggleId = 56;
  bool _isClose = false;
};

class Energy : public HeaderCounter {
public:
  zarn::engine::Handle<zarn::engine::SceneObject> DiscountTag;
  zarn::engine::Handle<zarn::ui::UILabel> DiscountValue;
  [[nodiscard]] int Count() const override;
  void Refresh() override;
  void OnButton() override;
  // The regeneration step, as on "refresh_player_energy".
  void Regenerate();

protected:
  [[nodiscard]] const char* CounterName() const noexcept override { return "Energy"; }
  [[nodiscard]] std::string LabelText() const override;
  void Listen(bool on) override;
  void OnRefreshPlayerEnergy(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

private:
  [[nodiscard]] std::optional<int> Cap() const;
};

// Alliance money and DKP: a tap shows where to get the item.
class ItemCounter : public HeaderCounter {
public:
  int ItemID = 0;
  void OnButton() override;
};

class Alliance : public ItemCounter {
public:
  Alliance() { ItemID = 111; }
  [[nodiscard]] int Count() const override;

protected:
  [[nodiscard]] const char* CounterName() const noexcept override { return "Alliance"; }
};

class DKP : public ItemCounter {
public:
  DKP() { ItemID = 100; }
  [[nodiscard]] int Count() const override;

protected:
  [[nodiscard]] const char* CounterName() const noexcept override { return "DKP"; }
};

class Crusade : public HeaderCounter {
public:
  [[nodiscard]] int Count() const override;

protected:
  [[nodiscard]] const char* CounterName() const noexcept override { return "Crusade"; }
};

class TalentEnergy : public HeaderCounter {
public:
  [[nodiscard]] int Count() const override;

protected:
  [[nodiscard]] const char* CounterName() const noexcept override { return "TalentEnergy"; }
};

class TalentStone : public HeaderCounter {
public:
  static constexpr int ITEM_ID = 121;
  [[nodiscard]] int Count() const override;

protected:
  [[nodiscard]] const char* CounterName() const noexcept override { return "TalentStone"; }

private:
  mutable int _count = 0;
};

}  // namespace ZarnGameUI
