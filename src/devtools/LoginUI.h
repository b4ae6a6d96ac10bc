#pragma once
// The developer sign-in panel: a user id and a zone, both decimal integers,
// signed in through the gateway's developer route "api/enter_game_debug"
// instead of the publisher's channel. Text that is not a decimal integer sends
// nothing and keeps the panel open. Fields: "UIDInputFeild", "ZONEInputFeild"
// (paths of the two inputs); the login button sends "OnLoginBtn".
#include "platform/ui/UIEvents.h"
#include "ui/TemplatePanel.h"

#include <string>
#include <string_view>

namespace zarn::ui {
class UIInput;
}

namespace ZarnAux {

class LoginUI final : public ZarnGameUI::TemplatePanel, public zarn::ui::UIEventHandler {
public:
  static constexpr std::string_view kDeveloperRoute = "api/enter_game_debug";

  void Deserialize(const zarn::io::Json& fields) override;
  // True when the sign-in was sent.
  bool OnLoginBtn();
  void OnMessage(std::string_view message) override;

private:
  [[nodiscard]] zarn::ui::UIInput* Input(const std::string& path) const;
  std::string uidPath_ = "UIDInputFeild";
  std::string zonePath_ = "ZONEInputFeild";
};

}  // namespace ZarnAux
