#pragma once
// The forced client update, shown instead of the update panel when the
// application is older than the server's minimum client version. Pages: 1 is
// the update text, 2 to n + 1 the n pictures of the new version (fetched into
// the picture cache, the first layout prefetching them all); one dot per page
// under the grid, the current one's child "Sprite" shown. The update button
// opens the store address, after a confirmation on a carrier data connection;
// the quit button quits. The panel never closes itself.
//
// Parameters: 0 the update text, 1 the picture addresses joined by "|" (empty:
// none), 2 the store address. Opened by UIManager::ShowVersionCheckPanel from
// the built-in template "ZarnTemplates/UI/Windows/Update/VersionCheckPanel";
// its fields name the widgets by path (the field names are the members'),
// "_pointItem" the built-in template of a page dot,
// and its buttons send "OnUpdateClicked", "OnExitClicked", "OnLeftClicked",
// "OnRightClicked", "OnNetworkOKClicked" and "OnNetworkCancelClicked". Main
// thread.
#include "platform/engine/Asset.h"
#include "platform/ui/UIEvents.h"
#include "ui/TemplatePanel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zarn::ui {
class UIGrid;
class UILabel;
class UITexture;
}  // namespace zarn::ui

namespace ZarnAux {

class VersionCheckPanel final : public ZarnGameUI::TemplatePanel, public zarn::ui::UIEventHandler {
public:
  zarn::ui::UILabel *_title = nullptr, *_labelButtonUpdate = nullptr, *_labelButtonExitGame = nullptr, *_tips = nullptr,
                    *_desc = nullptr, *_tipsPanelTitle = nullptr, *_tipsPanelDesc = nullptr,
                    *_tipsPanelButtonOKDesc = nullptr, *_tipsPanelButtonCancelDesc = nullptr;
  zarn::engine::SceneObject *_buttonUpdate = nullptr, *_buttonExitGame = nullptr, *_leftButton = nullptr, *_rightButton = nullptr,
         *_loadingCircle = nullptr, *_tipsPanel = nullptr, *_tipsPanelNetwork = nullptr,
         *_tipsPanelButtonOK = nullptr, *_tipsPanelButtonCancel = nullptr;
  zarn::ui::UIGrid* _grid = nullptr;
  // The built-in template of one page dot (field "_pointItem": its resource path).
  std::string _pointItem;
  zarn::ui::UITexture* _texture = nullptr;

  ~VersionCheckPanel() override;
  void Deserialize(const zarn::io::Json& fields) override;
  void OnShowCompleted(const ZarnGameUI::PanelParams& param) override;
  void OnMessage(std::string_view message) override;

  void OnUpdateClicked();
  void NextPage();
  void PreviousPage();

  [[nodiscard]] int SelectedPage() const noexcept { return _selectToggle; }
  [[nodiscard]] const std::vector<std::string>& PictureUrls() const noexcept { return _textureURLs; }
  // The picture shown on the current page, or null (the text page, or still loading).
  [[nodiscard]] zarn::engine::Texture2D* ShownPicture() const noexcept { return shown_; }
  // Hands a fetched picture to the panel as the cache does (tests drive it directly).
  void OnPictureArrived(int page, zarn::engine::Texture2D* picture);

protected:
  void OnCreated() override;

private:
  void BindWidgets();
  void FirstLayout();
  void Prefetch();
  void LayOutDots();
  void ShowPage();
  void Fetch(int page);
  void ShowPicture(zarn::engine::Texture2D* picture);

  std::map<std::string, std::string> paths_;
  int _selectToggle = 1;
  std::string _descText, _clientURL;
  std::vector<std::string> _textureURLs;
  std::map<int, zarn::engine::Texture2D*> _textureDic;
  zarn::engine::Texture2D* shown_ = nullptr;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // held weakly by the picture callbacks
};

}  // namespace ZarnAux
