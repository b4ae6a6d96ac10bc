#pragma once
// The battle screen connected at start-up: the panel's services (the music
// through the registry's audio component; the bounty section, the replay's
// skip and the alliance-boss quit through the server battle manager; the rest
// on their defaults until the panel manager's tip panels, the scripts and the
// rest of the server battle are built), and the battle panel itself, made from its built-in template under
// the destroyable UI container when the coordinator opens it, and handed to
// the coordinator through a link that knows when the panel is gone.
#include "platform/engine/Handle.h"

#include <functional>
#include <memory>

namespace ZarnGamePlay {
class BattleMainUI;
}
namespace ZarnGameUI {
class BattleMainUI;
class BattlePanelLink;
}  // namespace ZarnGameUI

namespace ZarnDaemon {

void ConnectBattleHud();
void DisconnectBattleHud();

// The battle panel as the coordinator's environment opens, finds and
// destroys it.
class BattleHudPanel {
public:
  // Opens (making it the first time) and sets up the panel, then runs
  // `shown`; false, with the error in the log, when the template cannot be
  // made.
  bool Show(const std::function<void()>& shown);
  // The link to the panel while it lives, else null.
  [[nodiscard]] std::shared_ptr<ZarnGamePlay::BattleMainUI> Find();
  void Destroy();

private:
  zarn::engine::Handle<ZarnGameUI::BattleMainUI> panel_;
  std::shared_ptr<ZarnGameUI::BattlePanelLink> link_;
};

}  // namespace ZarnDaemon
