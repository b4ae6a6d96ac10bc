#pragma once
// The developer's update panel: lists the packages named by the first show
// parameter (a JSON array of zip names), downloads the chosen ones one after
// another from the second parameter's address + "/debug" into the persistent
// "DebugTempData" folder, unpacks each into the persistent-data root and
// remembers it (temporary-data key "DebugUpdateFilesKey", name -> 1). Rows
// show "已下载" for a remembered package, "未下载" otherwise. The clear button
// wipes the downloaded data; the enter button goes on with the start-up.
//
// A package is unpacked only when its download completed whole and the file
// matches the digest the start-up reply lists for it (the update manager's
// check), and remembered only when its extraction completed; a failed package
// is logged and the run goes on with the next one. A name that is not a plain
// file name is refused, and the address must pass the update's address rule.
//
// Threads: the progress handlers run on the download and extraction threads
// and only store the state and the fraction; completions arrive through the
// main-thread queue, so the record and the chosen names are touched on the
// main thread only.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/Json.h"
#include "ui/TemplatePanel.h"
#include "update/UpdateDigests.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HttpDownloadManagement {
class HttpDownload;
struct HttpCompleteEventArg;
}  // namespace HttpDownloadManagement
namespace UpdateExtraction {
class Extraction;
struct ExtractOutcome;
}  // namespace UpdateExtraction
namespace zarn::ui {
class UILabel;
class UIProgressBar;
class UIToggle;
}  // namespace zarn::ui

namespace ZarnAux {

// One row of the package list.
class DebugDownLoadItem : public zarn::engine::Component {
public:
  static constexpr std::string_view kDownloaded = "已下载";
  static constexpr std::string_view kNotDownloaded = "未下载";

  void Deserialize(const zarn::io::Json& fields) override;
  [[nodiscard]] zarn::ui::UIToggle* Select() const;
  [[nodiscard]] zarn::ui::UILabel* FoldName() const;
  [[nodiscard]] zarn::ui::UILabel* Tips() const;

private:
  std::string select_ = "Select", foldName_ = "FoldName", tips_ = "Tips";
};

class DebugUpdatePanel : public ZarnGameUI::TemplatePanel {
public:
  enum class State : int { Download = 0, Extraction = 1, None = 2 };

  static constexpr std::string_view _updateFilesKey = "DebugUpdateFilesKey";
  static constexpr std::string_view kRowTemplate = "ZarnTemplates/UI/Windows/Debug/DebugDownLoadItem";

  DebugUpdatePanel();
  ~DebugUpdatePanel() override;

  void Deserialize(const zarn::io::Json& fields) override;
  // param 0: the JSON array of package names; param 1: the update server's base address.
  void OnShowCompleted(const ZarnGameUI::PanelParams& param) override;

  void OnClickClear();
  void OnClickDownLoad();
  void OnClickEnterGame();
  void CloseClearPanel();

  // The digests the packages are checked against, and how strictly; by
  // default those of the scene's update manager at each run.
  void SetFileDigests(UpdateDigests digests, UpdatePolicy policy = {});

  [[nodiscard]] State CurrentState() const noexcept { return _state.load(); }
  [[nodiscard]] float Percent() const noexcept { return _percent.load(); }
  [[nodiscard]] const std::optional<zarn::io::Json>& RememberedFiles() const noexcept { return _updateFilesData; }
  [[nodiscard]] std::vector<DebugDownLoadItem*> Rows() const;
  // "05%" for 0.05, "100%" for 1.
  [[nodiscard]] static std::string PercentText(float fraction);
  // A package name that is a plain file name (no folder part, no "..").
  [[nodiscard]] static bool IsPlainFileName(std::string_view name);

protected:
  void OnFrame() override;

private:
  void InitUI();
  void InitComponent();
  void RefreshUI();
  void StartPackage();
  void DownloadComplete(const HttpDownloadManagement::HttpCompleteEventArg& arg);
  void ExtractComplete(const UpdateExtraction::ExtractOutcome& outcome);
  void NextPackage();
  void StoreRemembered();
  [[nodiscard]] std::string PackageZipPath(const std::string& name) const;

  struct Paths {
    std::string btnClear = "BtnClear", btnDownLoad = "BtnDownLoad", btnEnterGame = "BtnEnterGame",
                clearPanel = "ClearPanel", confirm = "ClearPanel/Confirm", percentPanel = "PercentPanel",
                grid = "Grid", slider = "PercentPanel/Slider", labelPercent = "PercentPanel/LabelPercent",
                labelDesc = "PercentPanel/LabelDesc", item = std::string(kRowTemplate);
  } paths_;

  zarn::io::Json _data = zarn::io::Json::array();
  std::string _downloadUrl;
  std::vector<std::string> _updateList;
  std::atomic<int> _selectFileIndex{0};
  std::optional<zarn::io::Json> _updateFilesData;
  std::string _tempDataZipPath;
  std::string _extractionPath;
  std::unique_ptr<HttpDownloadManagement::HttpDownload> _httpDownload;
  std::unique_ptr<UpdateExtraction::Extraction> _updateExtraction;
  std::atomic<State> _state{State::None};
  std::atomic<float> _percent{0};
  std::atomic<bool> _isAllComplete{false};
  bool running_ = false;
  std::optional<std::pair<UpdateDigests, UpdatePolicy>> digests_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ZarnAux
