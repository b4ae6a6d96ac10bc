#include "net/gateway/GatewayDialogs.h"

#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/ui/DialogRecorder.h"

#include <gtest/gtest.h>

using zarn::io::Json;
using zarn::ui::DialogRecorder;

// The stand-in panels record what the player would see: the text key, the text
// and the buttons, an empty caption standing for the panel's own.
TEST(LoggedGatewayDialogs, RecordEveryDialogWithKeyTextAndButtons) {
  DialogRecorder::Reset();
  std::vector<std::string> printed;
  DialogRecorder::SetListener([&](const zarn::ui::ShownDialog& d) { printed.push_back(DialogRecorder::Describe(d)); });
  zarn::engine::LogCapture log;
  ZarnGamePlay::LoggedGatewayDialogs dialogs;
  dialogs.ShowConfirCancelPanel({"Lost", nullptr, nullptr, "Retry", "", true, "ui_reconnect_network"});
  dialogs.ShowConfirCancelPanel({"Gone", nullptr, nullptr, "", "", false, ""});
  dialogs.ShowTipPanel("RequestErrorPanel", {Json(1012), Json("busy")});
  dialogs.ShowStopServicePanel("back at noon");
  dialogs.ShowSwitchNetworkPanel(2);
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "dialog \"ui_reconnect_network\": \"Lost\" [Retry]",
                         "dialog \"Gone\" [Confirm] [Cancel]",
                         "dialog \"RequestErrorPanel\": \"1012 busy\"",
                         "dialog \"StopServicePanel\": \"back at noon\"",
                         "dialog \"SwitchNetworkPanel\": \"mode 2\"",
                     }));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Message, "dialog \"Gone\" [Confirm] [Cancel]"));
  // Nothing presses a stand-in's button: the last one stays open.
  ASSERT_TRUE(DialogRecorder::Open());
  EXPECT_EQ(DialogRecorder::Open()->key, "SwitchNetworkPanel");
  DialogRecorder::Closed();
  EXPECT_FALSE(DialogRecorder::Open());
  DialogRecorder::Reset();
}
