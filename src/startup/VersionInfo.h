#pragma once
// The version label: while active, each "resource_version_changed" shows
// "Ver: " and the game resource version text (the client version, ".", the
// resource version) in VersionLabel. Activation alone leaves the label as it is.
//
// Field: "VersionLabel" (path of the label).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <any>
#include <string>

namespace zarn::ui {
class UILabel;
}
namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnDaemon {

class VersionInfo : public zarn::engine::Component {
public:
  zarn::engine::Handle<zarn::ui::UILabel> VersionLabel;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

private:
  void OnResourceVersionChanged(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  std::string labelPath_;
};

}  // namespace ZarnDaemon
