/*
 * Lets the player pick the server region, as a single button or as a list with a ping icon per
 * server. A show binds the widgets, sets the texts, restarts the pings and then applies the mode;
 * the list is built on first need, after its item template has loaded. The chosen id lives in
 * _currentNetworkId, and items carry their server id as object name, which is how clicks and the
 * highlight find their server. Picking another server saves its id and has the connection restart.
 * _isLoadingAsset blocks closing and mode changes during the load.
 */
#include "ui/SwitchNetworkPanel.h"

#include "config/DescriptionFormatter.h"
#include "net/connection/GameServerConfig.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "shell/AssetLoader.h"
#include "shell/DiskManager.h"
#include "ui/UIManager.h"

#include <charconv>

namespace ZarnGameUI {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnGamePlay::GameServerConfig;
using ZarnGamePlay::NetWorkConnection;

ZARN_COMPONENT(SwitchNetworkPanel);

namespace {

// Returned by reference so that InstallConnection can replace it. The pointer is not null at any
// time, because a null argument there brings the default back, and Route relies on this.
std::shared_ptr<SwitchNetworkPanel::Connection>& InstalledConnection() {
  static std::shared_ptr<SwitchNetworkPanel::Connection> connection = std::make_shared<SwitchNetworkPanel::Connection>();
  return connection;
}

SwitchNetworkPanel::Connection& Route() { return *InstalledConnection(); }

void SetActive(SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

// The whole name must be a number that fits 32 bits: "12" gives 12, while "12a", an empty name and
// "99999999999" give nothing.
std::optional<std::int32_t> IdOf(const std::string& name) {
  std::int32_t id = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return id;
}

}  // namespace

// Without a connection the answer is 0, which Close reads as no route chosen.
std::int32_t SwitchNetworkPanel::Connection::SwitchedNetworkId() {
  const NetWorkConnection* connection = NetWorkConnection::Instance();
  return connection ? connection->SwitchedNetworkId : 0;
}

void SwitchNetworkPanel::Connection::ForgetCheckUpdatePanel() {
  if (NetWorkConnection* connection = NetWorkConnection::Instance()) connection->ForgetCheckUpdatePanel();
}

void SwitchNetworkPanel::Connection::DoSwitchNetworkJob() {
  if (NetWorkConnection* connection = NetWorkConnection::Instance()) connection->DoSwitchNetworkJob();
  else Log::Warning("region panel: no server connection to restart on the new route");
}

void SwitchNetworkPanel::InstallConnection(std::shared_ptr<Connection> connection) {
  InstalledConnection() = connection ? std::move(connection) : std::make_shared<Connection>();
}

void SwitchNetworkPanel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "SwitchNetworkPanel");
  f.Read("SwitchNetWorkButton", paths_.button);
  f.Read("SwitchContainer", paths_.container);
  f.Read("CloseButton", paths_.close);
  f.Read("ServerGrid", paths_.grid);
  f.Read("Title", paths_.title);
  f.Read("ButtonLabel", paths_.buttonLabel);
}

void SwitchNetworkPanel::OnCreated() { BindWidgets(); }

// Runs at creation and again at each show, but looks up just the widgets that are still null. An
// empty path is skipped silently, whereas a path that leads nowhere is warned about on each
// attempt.
void SwitchNetworkPanel::BindWidgets() {
  SceneObject& self = Object();
  auto find = [&](const std::string& path) -> SceneObject* {
    if (path.empty()) return nullptr;
    SceneObject* found = zarn::ui::ResolvePath(self, path);
    if (!found) Log::Warning("region panel: no widget at \"{}\"", path);
    return found;
  };
  auto component = [&]<class T>(const std::string& path, T*& out) {
    if (out) return;
    if (SceneObject* o = find(path)) out = o->GetComponent<T>();
  };
  if (!SwitchNetWorkButton) SwitchNetWorkButton = find(paths_.button);
  if (!SwitchContainer) SwitchContainer = find(paths_.container);
  if (!CloseButton) CloseButton = find(paths_.close);
  component(paths_.grid, ServerGrid);
  component(paths_.title, Title);
  component(paths_.buttonLabel, ButtonLabel);
}

void SwitchNetworkPanel::OnShowCompleted(const PanelParams& param) {
  TemplatePanel::OnShowCompleted(param);
  BindWidgets();
  _currentMode = Mode::SwitchMode;
  if (!param.empty()) {
    // The number is cast without a range check; ShowMode treats whatever is not ButtonMode as the
    // list.
    if (auto mode = AsInteger(param[0])) _currentMode = static_cast<Mode>(*mode);
    else Log::Warning("region panel: the mode parameter is not a number; the list is shown");
  }
  // This order matters: the list items look up ping records, and the highlight needs the network
  // id, both of which InitPingData provides.
  InitTexts();
  InitPingData();
  ShowMode();
}

void SwitchNetworkPanel::InitTexts() {
  // The texts are set once per panel object, so a later show does not format them again.
  if (_isInitialed) return;
  _isInitialed = true;
  std::string text = ::DescriptionFormatter::Instance().DescFormat(kTitleKey);
  if (text.empty()) text = kTitleFallback;
  if (Title) Title->SetText(text);
  if (ButtonLabel) ButtonLabel->SetText(text);
}

void SwitchNetworkPanel::InitPingData() {
  // A load left over from an earlier show must not keep blocking Close. If its callback still
  // arrives, CreateItems replaces the items instead of doubling them.
  _isLoadingAsset = false;
  _currentNetworkId = ::DiskManager::GetSwitchedNetworkId();
  StopAllRoutines();
  _pingData.Stop();
  // The first show makes a record per configured server; later ones restart them.
  std::vector<PingMonitor::Server> servers;
  servers.reserve(GameServerConfig::ServerConfig.size());
  for (const auto& [id, info] : GameServerConfig::ServerConfig) servers.push_back({id, info.URL});
  _pingData.Start(servers);
}

void SwitchNetworkPanel::ShowMode() {
  if (_currentMode == Mode::ButtonMode) {
    SetActive(SwitchNetWorkButton, true);
    SetActive(SwitchContainer, false);
    return;
  }
  SetActive(SwitchNetWorkButton, false);
  SetActive(SwitchContainer, true);
  // The flag stays false when the template or the grid was missing, so the next switch to the list
  // tries again.
  if (_isGridRendered) RefreshSelection();
  else RenderGrid();
}

void SwitchNetworkPanel::RenderGrid() {
  if (_serverItemAsset) {
    _isLoadingAsset = false;
    CreateItems();
    return;
  }
  // Set before the call, so that a callback running at once can clear it again. The callback holds
  // a handle, not a bare pointer, because the panel may be gone when the load ends.
  _isLoadingAsset = true;
  try {
    AssetBundleManagement::AssetLoader::Instance().LoadResourcesAsync(
        kServerItemPath, [self = Handle<SwitchNetworkPanel>(this)](const AssetBundleManagement::AssetLoader::AssetPtr& asset) {
          SwitchNetworkPanel* panel = self.Get();
          if (!panel) return;
          panel->_isLoadingAsset = false;
          auto item = std::dynamic_pointer_cast<zarn::engine::TemplateAsset>(asset);
          if (!item || !item->Value()) {
            Log::Error("region panel: the server item \"{}\" is not among the built-in resources", kServerItemPath);
            return;
          }
          panel->_serverItemAsset = item->Value();
          panel->CreateItems();
        });
  } catch (const std::exception& e) {
    // Without this reset a throwing loader would leave Close and the region button blocked until
    // the next show.
    _isLoadingAsset = false;
    Log::Error("region panel: the server item cannot be loaded: {}", e.what());
  }
}

void SwitchNetworkPanel::CreateItems() {
  if (!ServerGrid) {
    Log::Error("region panel: there is no server grid to fill");
    return;
  }
  SceneObject& grid = ServerGrid->Object();
  // Old items leave the grid at once (their destruction waits for the frame's
  // end), so the layout and the selection see only the new ones.
  const std::vector<SceneObject*> old = grid.Children();
  // The loop walks a copy of the child list, since taking a child from its parent changes the
  // grid's own list.
  for (SceneObject* child : old) {
    child->SetActive(false);
    child->SetParent(nullptr, false);
    SceneObject::Destroy(child);
  }
  for (const auto& [id, info] : GameServerConfig::ServerConfig) {
    SceneObject* item = zarn::engine::SceneManager::Instantiate(_serverItemAsset, &grid);
    if (!item) continue;
    // The name comes from info.ID, while the ping record below is found by the map key, so the two
    // must agree for the icon and the selection to mean the same server.
    item->SetName(std::to_string(info.ID));
    if (SceneObject* name = item->FindChild("ServerName")) {
      std::string suffix = kZoneSuffix;
      // kZoneSuffix has to contain "{0}"; without it find gives npos and replace throws
      // std::out_of_range.
      suffix.replace(suffix.find("{0}"), 3, info.UTC);
      if (auto* label = name->GetComponent<zarn::ui::UILabel>()) label->SetText(info.Name + suffix);
    }
    zarn::ui::UIEventListener::Get(*item).onClick = [self = Handle<SwitchNetworkPanel>(this)](SceneObject& clicked) {
      if (SwitchNetworkPanel* panel = self.Get()) panel->OnSelectServer(clicked);
    };
    if (PingInfo* ping = _pingData.Find(id)) {
      SceneObject* icon = item->FindChild("WifiIcon");
      // Points the record at the new item's sprite in place of that of a removed item, or at null
      // when the template has no icon.
      ping->WifiIcon = icon ? icon->GetComponent<zarn::ui::UISprite>() : nullptr;
      _pingData.RefreshIcon(*ping);
    }
    item->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
    item->GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
  }
  _isGridRendered = true;
  ServerGrid->Reposition();
  RefreshSelection();
}

void SwitchNetworkPanel::RefreshSelection() {
  // Id 0 stands for no choice, so nothing is highlighted. Otherwise the id is matched as text, 3
  // against the name "3". The earlier border is not hidden here; OnSelectServer does that first.
  if (_currentNetworkId == 0 || !ServerGrid) return;
  const std::string name = std::to_string(_currentNetworkId);
  for (SceneObject* child : ServerGrid->Object().Children()) {
    if (child->Name() != name) continue;
    if (SceneObject* border = child->FindChild("RecommendBorder")) {
      border->SetActive(true);
      _selectServerItemTrans = Handle<SceneObject>(border);
    }
    return;
  }
}

void SwitchNetworkPanel::OnSelectServer(SceneObject& item) {
  const auto id = IdOf(item.Name());
  if (!id) {
    Log::Warning("region panel: the item \"{}\" is not named by a server id", item.Name());
    return;
  }
  // Clicking the current server changes nothing and restarts nothing.
  if (*id == _currentNetworkId) return;
  // The old border must be hidden before RefreshSelection overwrites the handle. Clearing the
  // handle also covers a new item without a border, which would otherwise leave the old one
  // remembered.
  SetActive(_selectServerItemTrans.Get(), false);
  _selectServerItemTrans = {};
  _currentNetworkId = *id;
  RefreshSelection();
  ::DiskManager::SetSwitchedNetworkId(*id);
  // The id is saved by now, and the steps from here on touch no member of the panel.
  UIManager::ClearCameraUI(false);
  Route().ForgetCheckUpdatePanel();
  Route().DoSwitchNetworkJob();
}

void SwitchNetworkPanel::OnClickGetServerInfoButton() {
  if (_isLoadingAsset) return;
  _currentMode = Mode::SwitchMode;
  ShowMode();
}

// The argument is ignored and the base gets false. Whether a route exists is asked of the
// connection, not of the panel's own _currentNetworkId.
void SwitchNetworkPanel::Close(bool /*closeAll*/) {
  if (_isLoadingAsset) return;
  if (Route().SwitchedNetworkId() != 0) {
    TemplatePanel::Close(false);
    return;
  }
  // No route chosen yet: the panel stays, showing the region button.
  _currentMode = Mode::ButtonMode;
  ShowMode();
}

void SwitchNetworkPanel::OnMessage(std::string_view message) {
  if (message == "OnClickGetServerInfoButton") OnClickGetServerInfoButton();
  else if (message == "Close") Close(false);
}

void SwitchNetworkPanel::OnFrame() { _pingData.Tick(zarn::engine::Time::DeltaTime()); }

// Stops the pings while the panel is hidden; InitPingData starts them again at the next show.
void SwitchNetworkPanel::OnDeactivated() {
  StopAllRoutines();
  _pingData.Stop();
}

}  // namespace ZarnGameUI
