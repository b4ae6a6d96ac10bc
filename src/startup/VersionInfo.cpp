/*
 * Keeps a version label current by listening for resource version changes. Deserialize stores the
 * label's path, OnCreated resolves it to a component, and the handler writes the text. The
 * subscription lasts from activation to deactivation, so a change in between two active spells is
 * not shown until the next event.
 */
#include "startup/VersionInfo.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "startup/Daemon.h"

namespace ZarnDaemon {

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

ZARN_COMPONENT(VersionInfo);

void VersionInfo::Deserialize(const zarn::io::Json& json) { zarn::ui::Fields(json, "VersionInfo").Read("VersionLabel", labelPath_); }

void VersionInfo::OnCreated() {
  // A label already set wins over the path. If the path leads nowhere the handle stays empty and
  // later events change nothing.
  if (labelPath_.empty() || VersionLabel.Get()) return;
  if (auto* o = zarn::ui::ResolvePath(Object(), labelPath_)) VersionLabel = o->GetComponent<zarn::ui::UILabel>();
}

void VersionInfo::OnActivated() {
  NotificationCenter::GetInstance().AddEventHandler(Events::RESOURCE_VERSION_CHANGED,
                                                    EventHandler::Bind<&VersionInfo::OnResourceVersionChanged>(this));
}

// Binds the same method and object as OnActivated, which is what identifies the handler to remove;
// both must change together.
void VersionInfo::OnDeactivated() {
  NotificationCenter::GetInstance().RemoveEventHandler(Events::RESOURCE_VERSION_CHANGED,
                                                       EventHandler::Bind<&VersionInfo::OnResourceVersionChanged>(this));
}

void VersionInfo::OnResourceVersionChanged(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (zarn::ui::UILabel* label = VersionLabel.Get()) label->SetText("Ver: " + Daemon::GameResVersion());
}

}  // namespace ZarnDaemon
