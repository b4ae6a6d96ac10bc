/*
 * Runs a paged notice: one text page followed by one page per picture address. Deserialize keeps
 * only widget paths, BindWidgets turns them into pointers, and OnShowCompleted splits the
 * parameters before FirstLayout and ShowPage draw from them. _selectToggle is the current page,
 * counted from 1, and page p ≥ 2 belongs to address p - 2. Pictures arrive later through callbacks
 * and are kept in _textureDic by page, so a page turn either finds its picture there or waits for
 * it. Button messages enter at OnMessage.
 */
#include "update/VersionCheckPanel.h"

#include "config/DescriptionFormatter.h"
#include "platform/device/DeviceNetwork.h"
#include "platform/engine/Application.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "shell/QXUtilities.h"
#include "ui/PanelWidgets.h"

namespace ZarnAux {

ZARN_COMPONENT(VersionCheckPanel);

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// Paired by index with the labels array in BindWidgets, so both must keep the same order.
constexpr const char* kLabels[] = {"_title", "_labelButtonUpdate", "_labelButtonExitGame", "_tips", "_desc", "_tipsPanelTitle",
                                   "_tipsPanelDesc", "_tipsPanelButtonOKDesc", "_tipsPanelButtonCancelDesc"};
// The first nine pair by index with the objects array in BindWidgets. "_grid" and "_texture" stand
// last because they are bound separately, as widgets and not as scene objects.
constexpr const char* kObjects[] = {"_buttonUpdate", "_buttonExitGame", "_leftButton",     "_rightButton",       "_loadingCircle",
                                    "_tipsPanel",    "_tipsPanelNetwork", "_tipsPanelButtonOK", "_tipsPanelButtonCancel", "_grid",
                                    "_texture"};

void SetActive(SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

void SetText(zarn::ui::UILabel* label, std::string text) {
  if (label) label->SetText(std::move(text));
}

// A missing parameter or one of another type reads as an empty string, so callers need no checks
// of their own.
std::string TextParam(const ZarnGameUI::PanelParams& param, std::size_t index) {
  if (index >= param.size()) return {};
  if (const auto* text = std::get_if<std::string>(&param[index])) return *text;
  return {};
}

}  // namespace

VersionCheckPanel::~VersionCheckPanel() {
  // The pictures are lent by the cache: given back.
  for (auto& [page, picture] : _textureDic) QXUtilities::UnloadImage(picture);
}

// Only records paths; the widgets themselves are looked up by BindWidgets, which runs at creation
// and again at each show.
void VersionCheckPanel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "VersionCheckPanel");
  for (const char* name : kLabels) f.Read(name, paths_[name]);
  for (const char* name : kObjects) f.Read(name, paths_[name]);
  f.Read("_pointItem", _pointItem);
}

void VersionCheckPanel::OnCreated() { BindWidgets(); }

void VersionCheckPanel::BindWidgets() {
  SceneObject& self = Object();
  zarn::ui::UILabel** labels[] = {&_title,          &_labelButtonUpdate,     &_labelButtonExitGame,
                                  &_tips,           &_desc,                  &_tipsPanelTitle,
                                  &_tipsPanelDesc,  &_tipsPanelButtonOKDesc, &_tipsPanelButtonCancelDesc};
  for (std::size_t i = 0; i < std::size(kLabels); ++i) ZarnGameUI::BindWidget(self, paths_[kLabels[i]], *labels[i]);
  SceneObject** objects[] = {&_buttonUpdate, &_buttonExitGame,   &_leftButton,        &_rightButton,
                             &_loadingCircle, &_tipsPanel,       &_tipsPanelNetwork,  &_tipsPanelButtonOK,
                             &_tipsPanelButtonCancel};
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    // A pointer that is already set is kept, so the second call fills only what the first did not
    // find.
    if (!*objects[i]) *objects[i] = ZarnGameUI::WidgetObject(self, paths_[kObjects[i]]);
  }
  ZarnGameUI::BindWidget(self, paths_["_grid"], _grid);
  ZarnGameUI::BindWidget(self, paths_["_texture"], _texture);
}

void VersionCheckPanel::OnShowCompleted(const ZarnGameUI::PanelParams& param) {
  TemplatePanel::OnShowCompleted(param);
  BindWidgets();
  _descText = TextParam(param, 0);
  // Without this a second show would append its addresses to those of the first and shift the page
  // count.
  _textureURLs.clear();
  const std::string links = TextParam(param, 1);
  // "a|b" gives "a" and "b". The check on links keeps an empty parameter from becoming one empty
  // address. start may equal the size, so a closing "|" adds a last, empty entry.
  for (std::size_t start = 0; !links.empty() && start <= links.size();) {
    const auto bar = links.find('|', start);
    _textureURLs.push_back(links.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  _clientURL = TextParam(param, 2);
  // Must follow the parsing, since it fetches and lays out dots from _textureURLs, and must
  // precede ShowPage, which needs the page reset to 1 and the dots in place.
  FirstLayout();
  ShowPage();
}

void VersionCheckPanel::FirstLayout() {
  auto& texts = DescriptionFormatter::Instance();
  SetText(_title, texts.DescFormat("ui_version_check_versionCheck"));
  SetText(_labelButtonUpdate, texts.DescFormat("ui_version_check_update"));
  SetText(_labelButtonExitGame, texts.DescFormat("ui_version_check_exit"));
  SetText(_tips, texts.DescFormat("ui_version_check_desc"));
  SetText(_tipsPanelTitle, texts.DescFormat("ui_version_check_title"));
  SetText(_tipsPanelDesc, texts.DescFormat("ui_version_check_tips"));
  SetText(_tipsPanelButtonOKDesc, texts.DescFormat("ui_button_ok"));
  SetText(_tipsPanelButtonCancelDesc, texts.DescFormat("ui_button_cancel"));
  SetActive(_loadingCircle, false);
  SetActive(_tipsPanelNetwork, false);
  _selectToggle = 1;
  // With no pictures the text page is the only one, so there is nothing to turn to.
  SetActive(_rightButton, !_textureURLs.empty());
  SetActive(_leftButton, false);
  Prefetch();
  LayOutDots();
}

void VersionCheckPanel::Prefetch() {
  // Address 0 belongs to page 2, because page 1 is the text.
  for (std::size_t i = 0; i < _textureURLs.size(); ++i) Fetch(static_cast<int>(i) + 2);
}

// The page must lie between 2 and the number of addresses plus 1, as it is turned back into an
// index by subtracting 2.
void VersionCheckPanel::Fetch(int page) {
  // The panel holds the sole strong reference, so this one expires when the panel is destroyed.
  // The callback tests it before touching any member through this.
  const std::weak_ptr<int> life = life_;
  QXUtilities::DownloadImage(_textureURLs[static_cast<std::size_t>(page - 2)], static_cast<int>(SaveType::Temp),
                             [this, life, page](zarn::engine::Texture2D* picture) {
                               // The panel is gone: the picture goes straight back to the cache,
                               // since no destructor is left to return it.
                               if (!life.lock()) return QXUtilities::UnloadImage(picture);
                               OnPictureArrived(page, picture);
                             },
                             "");
}

void VersionCheckPanel::OnPictureArrived(int page, zarn::engine::Texture2D* picture) {
  // A failed fetch stores nothing, so the page stays without an entry and ShowPage asks again on
  // the next visit.
  if (!picture) return;
  // The same page can be fetched twice, by Prefetch and by ShowPage while the first is still under
  // way. The first arrival stays and the later one is given back, so the destructor returns each
  // stored picture once.
  if (!_textureDic.try_emplace(page, picture).second) {
    QXUtilities::UnloadImage(picture);  // the page has its picture already
    return;
  }
  // Shown only when its page is still the current one.
  if (page == _selectToggle) {
    ShowPicture(picture);
    SetActive(_loadingCircle, false);
  }
}

void VersionCheckPanel::LayOutDots() {
  if (!_grid) return;
  SceneObject& grid = _grid->Object();
  const auto asset = _pointItem.empty() ? nullptr
                                        : std::dynamic_pointer_cast<zarn::engine::TemplateAsset>(zarn::engine::Resources::Load(_pointItem));
  // Dots are named from 0, one less than their page: three pictures give "0" to "3" for four
  // pages. The bound includes the size because of the text page.
  for (std::size_t k = 0; k <= _textureURLs.size(); ++k) {
    const std::string name = std::to_string(k);
    // Dots from an earlier layout are reused, so showing the panel again adds only the missing
    // ones.
    if (grid.FindChild(name)) continue;
    // Tested inside the loop so that the error is logged only when a dot really has to be made.
    if (!asset || !asset->Value()) {
      Log::Error("version check: the page dot \"{}\" is not among the built-in templates", _pointItem);
      return;
    }
    SceneObject* dot = zarn::engine::SceneManager::Instantiate(asset->Value(), &grid);
    if (!dot) return;
    dot->SetName(name);
    dot->GetTransform().SetLocalPosition(zarn::engine::Vector3(0.0f, 0.0f, 0.0f));
    dot->GetTransform().SetLocalScale(zarn::engine::Vector3(1.0f, 1.0f, 1.0f));
  }
  _grid->Reposition();
}

void VersionCheckPanel::ShowPage() {
  if (_grid) {
    for (SceneObject* dot : _grid->Object().Children()) {
      // Page 3 lights the dot named "2" and turns the marks of the others off.
      if (SceneObject* mark = dot->FindChild("Sprite")) mark->SetActive(dot->Name() == std::to_string(_selectToggle - 1));
    }
  }
  if (_selectToggle <= 1) {
    SetActive(_texture ? &_texture->Object() : nullptr, false);
    SetActive(_tipsPanel, true);
    SetText(_desc, _descText);
    shown_ = nullptr;
    return;
  }
  SetActive(_texture ? &_texture->Object() : nullptr, true);
  SetActive(_tipsPanel, false);
  // A picture already held is shown at once, without another request.
  if (const auto found = _textureDic.find(_selectToggle); found != _textureDic.end()) {
    SetActive(_loadingCircle, false);
    return ShowPicture(found->second);
  }
  shown_ = nullptr;
  SetActive(_loadingCircle, true);
  // The page is completed by OnPictureArrived, provided it is still the current one by then. This
  // request also gives a page whose prefetch failed another try.
  Fetch(_selectToggle);
}

// Valid only on a picture page, since the address index is _selectToggle - 2. ShowPage returns
// earlier on page 1, and OnPictureArrived calls it only for the current page. The pointer stays
// owned by the _textureDic entry.
void VersionCheckPanel::ShowPicture(zarn::engine::Texture2D* picture) {
  shown_ = picture;
  if (_texture) _texture->texture = _textureURLs[static_cast<std::size_t>(_selectToggle - 2)];
}

void VersionCheckPanel::NextPage() {
  // Three pictures make page 4 the last: stepping from 3 to 4 hides the right button, and a
  // further step is held at 4.
  const int last = static_cast<int>(_textureURLs.size()) + 1;
  ++_selectToggle;
  if (_selectToggle >= last) {
    _selectToggle = last;
    SetActive(_rightButton, false);
  }
  SetActive(_leftButton, true);
  ShowPage();
}

void VersionCheckPanel::PreviousPage() {
  // Stepping from page 2 to 1 hides the left button; any lower value is held at 1.
  --_selectToggle;
  if (_selectToggle <= 1) {
    _selectToggle = 1;
    SetActive(_leftButton, false);
  } else {
    SetActive(_leftButton, true);
  }
  SetActive(_rightButton, true);
  ShowPage();
}

void VersionCheckPanel::OnUpdateClicked() {
  // Over carrier data the address is not opened yet; the prompt's buttons come back through
  // OnMessage to open it or just close the prompt.
  if (zarn::device::DeviceNetwork::InternetReachability() == zarn::device::NetworkReachability::ReachableViaCarrierDataNetwork) {
    SetActive(_tipsPanelNetwork, true);
    return;
  }
  zarn::device::DeviceNetwork::OpenURL(_clientURL);
}

void VersionCheckPanel::OnMessage(std::string_view message) {
  if (message == "OnUpdateClicked") OnUpdateClicked();
  else if (message == "OnExitClicked") zarn::engine::Application::Quit();
  else if (message == "OnLeftClicked") PreviousPage();
  else if (message == "OnRightClicked") NextPage();
  else if (message == "OnNetworkOKClicked") {
    // Opened directly, because going through OnUpdateClicked would find the same connection and
    // raise the prompt again.
    zarn::device::DeviceNetwork::OpenURL(_clientURL);
    SetActive(_tipsPanelNetwork, false);
  } else if (message == "OnNetworkCancelClicked") {
    SetActive(_tipsPanelNetwork, false);
  }
}

}  // namespace ZarnAux
