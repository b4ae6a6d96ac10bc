/*
 * Counts the changes of two toggles and, on confirmation, initialises the network, restarts the
 * gateway ping and destroys its own scene object.
 */
#include "net/connection/SwitchNetworkRoute.h"

#include "net/connection/NetWorkConnection.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIToggle.h"

namespace ZarnAux {

void SwitchNetworkRoute::OnActivated() {
  if (hooked_ || !toggle1 || !toggle2) return;
  // Keeps a second activation from appending the handlers again. With a toggle unassigned it stays
  // false, so a later activation can still hook them.
  hooked_ = true;
  toggle1->onChange.emplace_back([this] { OnToggleChange(); });
  toggle2->onChange.emplace_back([this] { OnToggleChange(); });
  toggle1->SetValue(false);
  toggle2->SetValue(true);
}

void SwitchNetworkRoute::OnToggleChange() {
  ++_flag;
  if (toggle1 && _flag >= toggle1->group) {
    _flag = 0;
    _index = toggle1->Value() ? 1 : (toggle2 && toggle2->Value() ? 2 : 0);  // read, not kept
  }
}

void SwitchNetworkRoute::OnConfirmed() {
  if (auto* net = ZarnGamePlay::NetWorkConnection::Instance()) net->InitGameNetWork();
  ZarnGamePlay::NetWorkConnection::RestartGatewayPing();
  zarn::engine::SceneObject::Destroy(&Object());
}

}  // namespace ZarnAux
