/*
 * Lists packages by name and downloads, checks and unpacks the selected ones, one after the other.
 * Each show makes new workers and rebuilds the rows from the names it was given. A run goes from
 * OnClickDownLoad to StartPackage, DownloadComplete and ExtractComplete, and every package,
 * whether it worked or failed, ends in NextPackage. The workers' callbacks report through _state,
 * _percent and _selectFileIndex, which OnFrame reads to draw the progress. The names of unpacked
 * packages are kept on disk through _updateFilesData, which decides each row's tip.
 */
#include "devtools/DebugUpdatePanel.h"

#include "devtools/ResourceTemplate.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIToggle.h"
#include "shell/DiskManager.h"
#include "ui/PanelWidgets.h"
#include "update/Extraction.h"
#include "update/HttpDownload.h"
#include "update/UpdateManager.h"

#include <fmt/format.h>

#include <cmath>

namespace ZarnAux {

using DeviceRuntimeDebug::BindClick;

ZARN_COMPONENT(DebugDownLoadItem);
ZARN_COMPONENT(DebugUpdatePanel);

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::io::Json;

namespace {

// Null when the path leads to no object or the object lacks the component, so callers test the
// result. The const_cast is there for the const getters, as WidgetObject is given a non-const
// owner.
template <class T>
T* Widget(const SceneObject& owner, const std::string& path) {
  auto* object = ZarnGameUI::WidgetObject(const_cast<SceneObject&>(owner), path);
  return object ? object->GetComponent<T>() : nullptr;
}


// Acts only on a real change, because OnFrame calls it on every frame.
void SetActive(SceneObject* object, bool active) {
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

}  // namespace

// --- DebugDownLoadItem ---

void DebugDownLoadItem::Deserialize(const Json& fields) {
  // The fields hold paths, not widgets; the getters below look the widget up under the row at each
  // call.
  const zarn::ui::Fields f(fields, "DebugDownLoadItem");
  f.Read("Select", select_);
  f.Read("FoldName", foldName_);
  f.Read("Tips", tips_);
}

zarn::ui::UIToggle* DebugDownLoadItem::Select() const { return Widget<zarn::ui::UIToggle>(Object(), select_); }
zarn::ui::UILabel* DebugDownLoadItem::FoldName() const { return Widget<zarn::ui::UILabel>(Object(), foldName_); }
zarn::ui::UILabel* DebugDownLoadItem::Tips() const { return Widget<zarn::ui::UILabel>(Object(), tips_); }

// --- DebugUpdatePanel ---

DebugUpdatePanel::DebugUpdatePanel() = default;
// The workers go first: their threads write the state members until joined.
DebugUpdatePanel::~DebugUpdatePanel() {
  _httpDownload.reset();
  _updateExtraction.reset();
}

void DebugUpdatePanel::Deserialize(const Json& fields) {
  const zarn::ui::Fields f(fields, "DebugUpdatePanel");
  f.Read("BtnClear", paths_.btnClear);
  f.Read("BtnDownLoad", paths_.btnDownLoad);
  f.Read("BtnEnterGame", paths_.btnEnterGame);
  f.Read("ClearPanel", paths_.clearPanel);
  f.Read("Confirm", paths_.confirm);
  f.Read("PercentPanel", paths_.percentPanel);
  f.Read("Grid", paths_.grid);
  f.Read("Item", paths_.item);
  f.Read("Slider", paths_.slider);
  f.Read("LabelPercent", paths_.labelPercent);
  f.Read("LabelDesc", paths_.labelDesc);
}

// A pair set here before a download is the one used: OnClickDownLoad asks the UpdateManager only
// while digests_ is empty.
void DebugUpdatePanel::SetFileDigests(UpdateDigests digests, UpdatePolicy policy) {
  digests_.emplace(std::move(digests), policy);
}

// Rounds to the nearest whole percent with at least two digits: 0.05 gives "05%", 0.426 gives
// "43%" and 1 gives "100%".
std::string DebugUpdatePanel::PercentText(float fraction) {
  return fmt::format("{:02d}%", static_cast<long>(std::lround(static_cast<double>(fraction) * 100.0)));
}

bool DebugUpdatePanel::IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 4 is given because the last character of the set is a NUL, which would otherwise
  // end the string early and drop out of the search. "pack.zip" passes, "a/pack.zip" and
  // "c:pack.zip" do not.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

void DebugUpdatePanel::OnShowCompleted(const ZarnGameUI::PanelParams& param) {
  TemplatePanel::OnShowCompleted(param);
  // Both are reset first, so a parameter that is absent or of the wrong type leaves an empty list
  // or address, not the one of the last show. The first parameter is the array of names, the
  // second the base address.
  _data = Json::array();
  _downloadUrl.clear();
  if (!param.empty()) {
    if (const auto* names = std::get_if<Json>(&param[0]); names && names->is_array()) _data = *names;
  }
  if (param.size() > 1) {
    if (const auto* base = std::get_if<std::string>(&param[1])) _downloadUrl = *base + "/debug";
  }
  // Comes before RefreshUI, which needs the remembered names that InitComponent reads from disk.
  InitUI();
  RefreshUI();
}

void DebugUpdatePanel::InitComponent() {
  _extractionPath = zarn::engine::Application::PersistentDataPath();
  _tempDataZipPath = DiskManager::GetDebugTempDataPath();
  DiskManager::CheckAndCreateFolder(_tempDataZipPath);
  _updateFilesData = DiskManager::ReadTempDataFromDisk(std::string(_updateFilesKey));
  // Anything but an object is dropped, since the code below looks up, erases and adds package
  // names as keys.
  if (_updateFilesData && !_updateFilesData->is_object()) _updateFilesData.reset();
  // A new show while a run goes on cancels that run: its completions are
  // dropped with the old workers.
  _httpDownload = std::make_unique<HttpDownloadManagement::HttpDownload>();
  _updateExtraction = std::make_unique<UpdateExtraction::Extraction>();
  // Reset only after the old workers are replaced; a progress callback of theirs could otherwise
  // set _state again after this.
  running_ = false;
  _state = State::None;
  // The progress callbacks only store values and leave the widgets to OnFrame.
  _httpDownload->DownloadProgressChanged.Add(
      [this](HttpDownloadManagement::HttpDownload&, const HttpDownloadManagement::HttpDownloadEventArg& arg) {
        _state = State::Download;
        _percent = arg.ProgressPercentage;
      });
  // A completion can come when the panel no longer exists. The weak pointer then fails to lock,
  // and the callback returns without touching this.
  _httpDownload->DownloadComplete.Add(
      [this, life = std::weak_ptr<int>(life_)](HttpDownloadManagement::HttpDownload&,
                                              const HttpDownloadManagement::HttpCompleteEventArg& arg) {
        if (life.lock()) DownloadComplete(arg);
      });
  _updateExtraction->ExtractProgressChanged.Add([this](UpdateExtraction::Extraction&, const UpdateExtraction::ExtractEventArg& arg) {
    _state = State::Extraction;
    _percent = arg.ProgressPercentage;
  });
  _updateExtraction->ExtractComplete.Add(
      [this, life = std::weak_ptr<int>(life_)](UpdateExtraction::Extraction&, const UpdateExtraction::ExtractOutcome& outcome) {
        if (life.lock()) ExtractComplete(outcome);
      });
}

void DebugUpdatePanel::InitUI() {
  InitComponent();
  // Each show binds the buttons anew; a listener holds one action per event.
  BindClick(ZarnGameUI::WidgetObject(Object(), paths_.btnClear), [this] { OnClickClear(); });
  BindClick(ZarnGameUI::WidgetObject(Object(), paths_.btnDownLoad), [this] { OnClickDownLoad(); });
  BindClick(ZarnGameUI::WidgetObject(Object(), paths_.btnEnterGame), [this] { OnClickEnterGame(); });
  BindClick(ZarnGameUI::WidgetObject(Object(), paths_.confirm), [this] { CloseClearPanel(); });
  SetActive(ZarnGameUI::WidgetObject(Object(), paths_.percentPanel), false);
}

// Rows come in the order of the grid's children, hidden ones included. RefreshUI relies on that
// order to pair row i with name i.
std::vector<DebugDownLoadItem*> DebugUpdatePanel::Rows() const {
  std::vector<DebugDownLoadItem*> rows;
  if (auto* grid = ZarnGameUI::WidgetObject(Object(), paths_.grid)) {
    for (SceneObject* child : grid->Children()) {
      if (auto* row = child->GetComponent<DebugDownLoadItem>()) rows.push_back(row);
    }
  }
  return rows;
}

void DebugUpdatePanel::RefreshUI() {
  SceneObject* grid = ZarnGameUI::WidgetObject(Object(), paths_.grid);
  if (!grid) return;
  auto rows = Rows();
  // Rows are hidden, not destroyed, and then reused by index: with five rows and three names, rows
  // 0 to 2 are shown again and 3 and 4 stay hidden.
  for (auto* row : rows) row->Object().SetActive(false);
  zarn::engine::Template rowTemplate;
  for (std::size_t i = 0; i < _data.size(); ++i) {
    // An entry that is not a string still takes a row, with an empty name, so the indexes stay in
    // step. IsPlainFileName refuses that name if the row is selected.
    const std::string name = _data[i].is_string() ? _data[i].get<std::string>() : std::string();
    DebugDownLoadItem* row = i < rows.size() ? rows[i] : nullptr;
    if (row) {
      row->Object().SetActive(true);
    } else {
      // Loaded only when the first row is lacking, then shared by the other new rows of this call.
      if (!rowTemplate) rowTemplate = DeviceRuntimeDebug::LoadResourceTemplate(paths_.item);
      auto* made = DeviceRuntimeDebug::InstantiateUnder(rowTemplate, *grid, {0, 0, 0});
      if (!made) {
        Log::Error("debug update: no row template \"{}\"", paths_.item);
        return;
      }
      row = made->GetComponent<DebugDownLoadItem>();
      if (!row) row = made->AddComponent<DebugDownLoadItem>();
      rows.push_back(row);
    }
    // The object's name is more than a label here: OnClickDownLoad reads the package name back
    // from it.
    row->Object().SetName(name);
    if (auto* label = row->FoldName()) label->SetText(name);
    const bool remembered = _updateFilesData && _updateFilesData->contains(name);
    if (auto* label = row->Tips())
      label->SetText(std::string(remembered ? DebugDownLoadItem::kDownloaded : DebugDownLoadItem::kNotDownloaded));
  }
}

void DebugUpdatePanel::StoreRemembered() {
  // Makes sure that there is an object to write, even when nothing has been remembered yet.
  if (!_updateFilesData) _updateFilesData = Json::object();
  DiskManager::WriteTempDataToDisk(std::string(_updateFilesKey), *_updateFilesData);
}

void DebugUpdatePanel::OnClickClear() {
  DiskManager::ClearPersistentData();
  // Emptied and stored before RefreshUI, which then gives every row the tip for a package not
  // downloaded.
  _updateFilesData = Json::object();
  StoreRemembered();
  RefreshUI();
  SetActive(ZarnGameUI::WidgetObject(Object(), paths_.clearPanel), true);
}

void DebugUpdatePanel::CloseClearPanel() { SetActive(ZarnGameUI::WidgetObject(Object(), paths_.clearPanel), false); }

std::string DebugUpdatePanel::PackageZipPath(const std::string& name) const { return _tempDataZipPath + "/" + name; }

void DebugUpdatePanel::OnClickDownLoad() {
  // The callbacks and OnFrame index into _updateList while a run goes on, so the list must not be
  // rebuilt until it ends.
  if (running_) {
    Log::Warning("debug update: a download is already running");
    return;
  }
  _updateList.clear();
  _selectFileIndex = 0;
  for (auto* row : Rows()) {
    auto* select = row->Select();
    if (!select || !select->Value()) continue;
    const std::string& name = row->Object().Name();
    // The name becomes a path and an address: only a plain file name.
    if (!IsPlainFileName(name)) {
      Log::Error("debug update: \"{}\" is not a plain package name; left out", name);
      continue;
    }
    _updateList.push_back(name);
  }
  if (_updateList.empty()) return;
  if (!_tempDataZipPath.empty()) DiskManager::CheckAndCreateFolder(_tempDataZipPath);
  for (const auto& name : _updateList) {
    // An archive left by an earlier run is deleted together with its mark, so a download that then
    // fails does not leave the package shown as downloaded.
    if (!DiskManager::IsFileExists(PackageZipPath(name))) continue;
    DiskManager::DeleteFile(PackageZipPath(name));
    if (_updateFilesData) _updateFilesData->erase(name);
  }
  // Written before the run starts, so the erased marks are gone from disk even if the run never
  // finishes.
  StoreRemembered();
  // Asked for once and then kept. With no UpdateManager in the scene digests_ stays empty, and the
  // steps below use a default policy and an empty digest list.
  if (!digests_) {
    if (auto* manager = SceneObject::FindObjectOfType<UpdateManager>()) digests_.emplace(manager->Digests(), UpdatePolicy{});
  }
  // Must be set before StartPackage. If every address is refused, that call runs through to the
  // end of the list and NextPackage clears the flag before it returns; set afterwards, it would
  // stay true and block later downloads.
  running_ = true;
  StartPackage();
}

// Needs _selectFileIndex to lie inside _updateList; OnClickDownLoad and NextPackage see to that
// before they call.
void DebugUpdatePanel::StartPackage() {
  const auto index = static_cast<std::size_t>(_selectFileIndex.load());
  const std::string& name = _updateList[index];
  const std::string url = _downloadUrl + "/" + name;
  const UpdatePolicy policy = digests_ ? digests_->second : UpdatePolicy{};
  if (auto allowed = CheckUpdateAddress(url, policy); !allowed.ok()) {
    Log::Error("debug update: {} not downloaded: {}", name, allowed.error().message);
    // NextPackage calls StartPackage again, so a refused package nests the calls one level deeper.
    // With three names and the second refused, the index goes from 1 to 2 inside this call.
    NextPackage();
    return;
  }
  // Set back before the start, so the bar does not show the last package's value until the first
  // progress report.
  _percent = 0;
  _state = State::Download;
  SetActive(ZarnGameUI::WidgetObject(Object(), paths_.percentPanel), true);
  if (auto* bar = Widget<zarn::ui::UIProgressBar>(Object(), paths_.slider)) bar->SetValue(0);
  _httpDownload->Start(url, PackageZipPath(name));
}

void DebugUpdatePanel::DownloadComplete(const HttpDownloadManagement::HttpCompleteEventArg& arg) {
  // Without a run the index may lie past the end of the list, so a stray completion must stop
  // before the lookup below.
  if (!running_) return;
  const std::string& name = _updateList[static_cast<std::size_t>(_selectFileIndex.load())];
  if (arg.Result != HttpDownloadManagement::DownloadResult::Done) {
    Log::Error("debug update: {} not downloaded: {}", name, arg.Error);
    NextPackage();
    return;
  }
  // The archive is unpacked only when it is the file the start-up reply lists.
  static const UpdateDigests kNone;
  // The reference needs an object that outlives this line when digests_ is empty; the static empty
  // list is that object.
  const UpdateDigests& digests = digests_ ? digests_->first : kNone;
  const UpdatePolicy policy = digests_ ? digests_->second : UpdatePolicy{};
  if (auto checked = digests.Check(DigestKind::Addon, name, PackageZipPath(name), policy); !checked.ok()) {
    Log::Error("debug update: {} refused: {}", name, checked.error().message);
    // A refused archive is removed from the temp folder, and the run goes on with the next name.
    DiskManager::DeleteFile(PackageZipPath(name));
    NextPackage();
    return;
  }
  _updateExtraction->Start(PackageZipPath(name), _extractionPath);
}

void DebugUpdatePanel::ExtractComplete(const UpdateExtraction::ExtractOutcome& outcome) {
  if (!running_) return;
  const std::string& name = _updateList[static_cast<std::size_t>(_selectFileIndex.load())];
  // Only a full unpacking marks the package. RefreshUI tests just whether the name is there, so
  // the value 1 carries no meaning of its own.
  if (outcome.Result == UpdateExtraction::ExtractResult::Done) {
    if (!_updateFilesData) _updateFilesData = Json::object();
    (*_updateFilesData)[name] = 1;
    // Stored after each package, so the ones already done stay remembered if a later one fails or
    // the panel closes.
    StoreRemembered();
  } else {
    Log::Error("debug update: {} not unpacked: {}", name, outcome.Message);
  }
  NextPackage();
}

void DebugUpdatePanel::NextPackage() {
  _selectFileIndex = _selectFileIndex.load() + 1;
  if (static_cast<std::size_t>(_selectFileIndex.load()) < _updateList.size()) {
    StartPackage();
    return;
  }
  running_ = false;
  // Set before _state, so the first frame that sees None also finds the flag and rebuilds the
  // rows.
  _isAllComplete = true;
  _state = State::None;
}

void DebugUpdatePanel::OnFrame() {
  SceneObject* percentPanel = ZarnGameUI::WidgetObject(Object(), paths_.percentPanel);
  // Read once, so the whole frame works with one state even if a callback changes it meanwhile.
  const State state = _state.load();
  if (state == State::None) {
    SetActive(percentPanel, false);
    // The exchange reads and clears the flag in one step, so the rows are rebuilt once per run and
    // not on every idle frame.
    if (_isAllComplete.exchange(false)) RefreshUI();
    return;
  }
  SetActive(percentPanel, true);
  const float percent = _percent.load();
  if (auto* bar = Widget<zarn::ui::UIProgressBar>(Object(), paths_.slider)) bar->SetValue(percent);
  if (auto* label = Widget<zarn::ui::UILabel>(Object(), paths_.labelPercent)) label->SetText(PercentText(percent));
  const auto index = static_cast<std::size_t>(_selectFileIndex.load());
  // NextPackage moves the index past the last name before it sets the state to None, so a frame in
  // between can find it equal to the size.
  if (index < _updateList.size()) {
    if (auto* label = Widget<zarn::ui::UILabel>(Object(), paths_.labelDesc))
      label->SetText(std::string(state == State::Extraction ? "正在解压：" : "正在下载：") + _updateList[index]);
  }
}

void DebugUpdatePanel::OnClickEnterGame() {
  // The panel is hidden first and stays hidden even when there is no connection to go on with;
  // that case is only logged.
  Object().SetActive(false);
  if (auto* net = ZarnGamePlay::NetWorkConnection::Instance()) net->CheckMinClientVersion();
  else Log::Error("debug update: no game connection to go on with the start-up");
}

}  // namespace ZarnAux
