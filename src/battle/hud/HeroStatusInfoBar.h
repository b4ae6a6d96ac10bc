#pragma once
// The bar over a battle actor's head: health, shield and suck-cure shield as
// stacked sliders, up to a fixed number of buff icons with layer counts, the
// marker of a choosable skill target, the elite-enemy flag and, in team
// instances, the owner's team number and tag. A Time bar counts a limited
// survival time down instead.
//
// Slider values, with S the shield, H the health, C the suck-cure shield, M
// the maximum health and T = S + H + C: suck-cure = T / M; shield and health
// are (S + H) / T and H / T when T > M (the three layers are fitted into the
// bar), else (S + H) / M and H / M.
//
// The template's parts are the children named after them ("PlayerHPBar",
// "PlayerSheildBar", "PlayerSuckCureSheildBar", "EnemyHPBar",
// "EnemySheildBar", "SpellSheildBar", "EnemySuckCureSheildBar",
// "CanSelectFlag", "BuffIconGrid", "DifficultEnemyFlag", "TeamNumber",
// "TeamTag"); the icon slots are the grid's children, each a texture with a
// child label "LayerCount". Icon slots are reused by buff key: no widget is
// made or destroyed during a battle, and scales are written only when they
// change.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

#include <any>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {
class UIGrid;
class UILabel;
class UIProgressBar;
class UISprite;
class UITexture;
class UITweener;
class UIWidget;
}  // namespace zarn::ui

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class Actor;

enum class StatusBarType : int { None = 0, HP = 1, Time = 2 };

struct BuffIconData {
  zarn::engine::Handle<zarn::ui::UITexture> Texture;
  zarn::engine::Handle<zarn::ui::UILabel> LayerCount;
  double InvalidationTime = 0;  // server seconds when shown plus the buff's time
  int BuffKey = 0;
  int BuffIconIndex = 0;
};

class HeroStatusInfoBar : public zarn::engine::Component {
public:
  // The name number of the first icon.
  int BuffIconCount = 8;

  void InitStatusBarInfo(Actor& actor, StatusBarType type, float survivalTime);
  void SetHPProgressValue() { SetSheildProgressValue(); }
  void SetSheildProgressValue();
  void RefreshHPProgressUI();
  void HPDisplay(bool flag);
  void SetHPDisplay() { _deltaTime = 0; }
  void ConfigTimeProgress();
  void SetTimeProgressValue();
  void SetSelectFlagState(bool state);
  void ConfigStatusBarInfo();
  void SetRotation();

  void InitBuffIcon();
  void RemoveUsedIconTexture();
  void ShowBuffIcon(int buffKey, std::string_view path, float time, int layerCount, int iconIndex);
  void RemoveBuffIcon(int buffKey);
  void RefreshBuffIcon();

  [[nodiscard]] Actor* CurrentActor() const;
  [[nodiscard]] const std::vector<BuffIconData>& UsedIcons() const noexcept { return _buffIconTextureList; }
  [[nodiscard]] zarn::ui::UIProgressBar* HpSlider() const;
  [[nodiscard]] zarn::ui::UIProgressBar* ShieldSlider() const;
  [[nodiscard]] zarn::ui::UIProgressBar* SuckCureSlider() const;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFirstFrame() override;
  void OnFrame() override { RefreshStatusBarState(); }

private:
  void RefreshStatusBarState();
  void SetScale(const zarn::engine::Vector3& scale);
  void OnShowBattleUI(const std::any* sender, ZarnNotification::ZarnEventArgs* e) { HPDisplay(true); }
  void OnHideBattleUI(const std::any* sender, ZarnNotification::ZarnEventArgs* e) { HPDisplay(false); }
  void OnSelectFlagClicked();
  void FreeSlot(BuffIconData icon);
  [[nodiscard]] bool IsBoss() const;

  struct Bar {
    zarn::engine::Handle<zarn::engine::SceneObject> object;
    zarn::engine::Handle<zarn::ui::UIProgressBar> slider;
    void SetAlpha(float alpha) const;
  };
  Bar _playerHp, _playerShield, _playerSuckCure, _enemyHp, _enemyShield, _enemySuckCure, _spellShield;
  const Bar* _hpBar = nullptr;
  const Bar* _shieldBar = nullptr;
  const Bar* _suckCureBar = nullptr;
  zarn::engine::Handle<zarn::ui::UIWidget> _widget;
  zarn::engine::Handle<zarn::ui::UISprite> _canSelectFlag;
  zarn::engine::Handle<zarn::ui::UITweener> _canSelectFlagtween;
  zarn::engine::Handle<zarn::ui::UIWidget> _buffIconGridWidget;
  zarn::engine::Handle<zarn::ui::UIGrid> _buffIconGrid;
  zarn::engine::Handle<zarn::ui::UIWidget> _difficultEnemyFlag;
  zarn::engine::Handle<zarn::ui::UILabel> _teamNumber;
  zarn::engine::Handle<zarn::ui::UISprite> _teamTag;
  zarn::engine::Handle<zarn::engine::SceneObject> _mainCamera;
  zarn::engine::Vector3 _scale = zarn::engine::Vector3::One();
  zarn::engine::Handle<Actor> _currentActor;
  StatusBarType _currentBarType = StatusBarType::None;
  float _survivalTime = 0;
  float _timeValue = 0;
  bool _hpDisplayFlag = true;
  float _deltaTime = 0;
  float _rotateTimer = 0;
  float _rotateInterval = 0.1f;
  bool _selectFlagOn = false;
  std::vector<BuffIconData> _buffIconTextureList;
  std::vector<BuffIconData> _buffUnUsedTextureList;
};

}  // namespace ZarnGamePlay
