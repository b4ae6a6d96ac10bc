#pragma once
// The region (server route) choice: the configured servers with their names,
// time zones and a ping quality icon each, or, in button mode, only the region
// button. Choosing a region stores it, closes every panel and restarts the
// connection start-up on it. The panel cannot be closed before a region has
// been chosen: closing then switches it to button mode.
//
// Loaded from the built-in template kTemplatePath (UIManager::
// ShowSwitchNetworkPanel); its fields name the widgets by path below the
// panel. The region button and the close button send "OnClickGetServerInfoButton"
// and "Close" to the panel. Main thread.
#include "net/panels/PingMonitor.h"
#include "platform/engine/Template.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIEvents.h"
#include "ui/TemplatePanel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zarn::ui {
class UIGrid;
class UILabel;
}  // namespace zarn::ui

namespace ZarnGameUI {

class SwitchNetworkPanel : public TemplatePanel, public zarn::ui::UIEventHandler {
public:
  enum class Mode : int { None = 0, ButtonMode = 1, SwitchMode = 2 };
  using PingInfo = PingMonitor::PingInfo;

  static constexpr const char* kTemplatePath = "ZarnTemplates/UI/Windows/SwitchNetworkPanel/SwitchNetworkPanel";
  static constexpr const char* kServerItemPath = "ZarnTemplates/UI/Windows/SwitchNetworkPanel/ServerItem";
  // The title and the button caption: the locale text, else the fallback.
  static constexpr const char* kTitleKey = "ui_select_region";
  static constexpr const char* kTitleFallback = "Select Region";
  // Appended to a server's name, with {0} its time zone.
  static constexpr const char* kZoneSuffix = " [font=2][size=26][offsetY=-4]( {0} )[-][-][-]";

  // What the panel asks of the server connection. The default goes to the
  // connection component (a chosen route of 0 and nothing done without one).
  class Connection {
  public:
    virtual ~Connection() = default;
    [[nodiscard]] virtual std::int32_t SwitchedNetworkId();
    // The update-check panel was closed with the others: forget it.
    virtual void ForgetCheckUpdatePanel();
    virtual void DoSwitchNetworkJob();
  };
  // Null restores the default.
  static void InstallConnection(std::shared_ptr<Connection> connection);

  // Widgets, named in the template by path below the panel.
  zarn::engine::SceneObject* SwitchNetWorkButton = nullptr;
  zarn::engine::SceneObject* SwitchContainer = nullptr;
  zarn::engine::SceneObject* CloseButton = nullptr;
  zarn::ui::UIGrid* ServerGrid = nullptr;
  zarn::ui::UILabel* Title = nullptr;
  zarn::ui::UILabel* ButtonLabel = nullptr;

  void Close(bool closeAll) override;
  void OnShowCompleted(const PanelParams& param) override;
  void OnClickGetServerInfoButton();
  void OnSelectServer(zarn::engine::SceneObject& item);

  [[nodiscard]] Mode CurrentMode() const noexcept { return _currentMode; }
  [[nodiscard]] std::int32_t CurrentNetworkId() const noexcept { return _currentNetworkId; }
  [[nodiscard]] bool IsLoadingAsset() const noexcept { return _isLoadingAsset; }
  [[nodiscard]] bool IsGridRendered() const noexcept { return _isGridRendered; }
  [[nodiscard]] PingMonitor& PingData() noexcept { return _pingData; }
  // The selection border shown now, or null.
  [[nodiscard]] zarn::engine::SceneObject* SelectedBorder() const noexcept { return _selectServerItemTrans.Get(); }

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnDeactivated() override;

private:
  void BindWidgets();
  void InitTexts();
  void InitPingData();
  void ShowMode();
  void RenderGrid();
  void CreateItems();
  void RefreshSelection();

  Mode _currentMode = Mode::None;
  zarn::engine::Template _serverItemAsset;
  bool _isLoadingAsset = false;
  bool _isGridRendered = false;
  std::int32_t _currentNetworkId = 0;
  zarn::engine::Handle<zarn::engine::SceneObject> _selectServerItemTrans;
  bool _isInitialed = false;
  PingMonitor _pingData;
  bool _pingDataBuilt = false;

  struct Paths {
    std::string button, container, close, grid, title, buttonLabel;
  } paths_;
};

}  // namespace ZarnGameUI
