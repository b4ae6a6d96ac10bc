/*
 * Checks that the version label changes only when the resource version event is posted while its
 * object is active.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UILabel.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "startup/Daemon.h"
#include "startup/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionInfo, ShowsTheResourceVersionOnlyOnItsEventWhileActive) {
  zarn::engine::Engine engine;
  auto& o = zarn::engine::SceneObject::Create("version");
  auto* label = o.AddComponent<zarn::ui::UILabel>();
  label->SetText("before");
  o.AddComponent<ZarnDaemon::VersionInfo>()->VersionLabel = label;
  EXPECT_EQ(label->Text(), "before") << "activation alone sets nothing";
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  bus.PostNotification(ZarnNotification::Events::RESOURCE_VERSION_CHANGED);
  EXPECT_EQ(label->Text(), "Ver: " + ZarnDaemon::Daemon::GameResVersion());
  // Deactivating the object must stop it from listening; the new text set next would be
  // overwritten by the second event if it still did.
  o.SetActive(false);
  label->SetText("after");
  bus.PostNotification(ZarnNotification::Events::RESOURCE_VERSION_CHANGED);
  EXPECT_EQ(label->Text(), "after") << "an inactive label does not listen";
}

}  // namespace
