/*
 * Turns two typed texts into one developer sign-in. The button's message reaches OnMessage, which
 * calls OnLoginBtn; that checks both texts, puts user id and zone on the shared game connection
 * and starts the sign-in there. The panel closes only after that call, and a failed check returns
 * earlier.
 */
#include "devtools/LoginUI.h"

#include "net/connection/NetWorkConnection.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIInput.h"
#include "ui/PanelWidgets.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace ZarnAux {

ZARN_COMPONENT(LoginUI);

namespace {

// The whole text as a decimal integer.
std::optional<std::int32_t> DecimalInteger(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text and from_chars skips no spaces: "12a" and " 12" give
  // nothing, "-5" gives -5, and 2147483648 is out of range.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void LoginUI::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "LoginUI");
  f.Read("UIDInputFeild", uidPath_);
  f.Read("ZONEInputFeild", zonePath_);
}

// Null when the object or its UIInput is missing; OnLoginBtn then reads empty text, which fails
// the integer check.
zarn::ui::UIInput* LoginUI::Input(const std::string& path) const {
  auto* object = ZarnGameUI::WidgetObject(Object(), path);
  return object ? object->GetComponent<zarn::ui::UIInput>() : nullptr;
}

bool LoginUI::OnLoginBtn() {
  auto* uidInput = Input(uidPath_);
  auto* zoneInput = Input(zonePath_);
  const std::string uidText = uidInput ? uidInput->Value() : std::string();
  const std::string zoneText = zoneInput ? zoneInput->Value() : std::string();
  const auto uid = DecimalInteger(uidText);
  const auto zone = DecimalInteger(zoneText);
  if (!uid || !zone) {
    zarn::engine::Log::Warning("developer sign-in: the user id \"{}\" and the zone \"{}\" must be decimal integers", uidText,
                               zoneText);
    return false;
  }
  auto* net = ZarnGamePlay::NetWorkConnection::Instance();
  if (!net) {
    zarn::engine::Log::Error("developer sign-in: no game connection");
    return false;
  }
  // InitPlarformInfo is not passed the zone, so it is set on the connection first.
  net->UserId = uidText;
  net->Zone = *zone;
  net->InitPlarformInfo(std::string(kDeveloperRoute), uidText, *uid);
  Close(true);
  return true;
}

void LoginUI::OnMessage(std::string_view message) {
  if (message == "OnLoginBtn") OnLoginBtn();
}

}  // namespace ZarnAux
