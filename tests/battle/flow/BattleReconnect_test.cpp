// An open battle room after entering the game: returned to at once after an
// automatic re-login, offered to return to or give up after a first entry; a
// stale multi-player or ranking battle view is offered only a way out; and a
// logout resets the battle without changing the scene.
#include "FakeBattleEnd.h"
#include "FlowFixture.h"

#include "net/data/DataCenterManager.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// Drives the battle manager's handling of an open room, a logout and a return to the foreground
// against fakes that append to one shared call log. A test calls the manager, then plays the user
// through the callbacks of the recorded dialog and the server through the replies the fake end
// keeps by route. The log is filtered by prefix and compared as a list, so order and extra calls
// matter as well as content. It has to be cleared between steps, since a comparison covers
// everything since the last clear.
struct ResumingServer : FakeServer {
  void BattleResumeEnterForeground() override { calls->push_back("server.BattleResumeEnterForeground"); }
};

class BattleReconnectTest : public FlowTest {
protected:
  // The data center is a singleton that outlives a test, so the team entry is emptied here; a team
  // left over from an earlier test would add a leaveTeam request when the dialog is cancelled.
  void SetUp() override {
    FlowTest::SetUp();
    // Both fakes write to the fixture's own log, which keeps the order of calls across them.
    end->calls = resuming->calls = &calls;
    manager->SetServices({client, resuming, env, end});
    SetTeam(Json());
  }
  // A null Json means that the player has no team; an object means that there is one.
  static void SetTeam(const Json& team) { DataCenterManager::GetInstance().UpdateUserDataByKey("team&&info", team); }
  std::shared_ptr<FakeEnd> end = std::make_shared<FakeEnd>();
  std::shared_ptr<ResumingServer> resuming = std::make_shared<ResumingServer>();
};

TEST_F(BattleReconnectTest, TheEntryChecksForAnOpenRoom) {
  struct Case {
    const char* name;
    int roomId;
    bool relogin;
    BattleTypes type;
    const char* topPanel;
    Calls expected;
  };
  // The room id decides first: with 55 the re-login flag picks between returning and asking. With
  // 0 the RPVP row still asks although its flag is true, and there the battle type or the top
  // panel picks the answer.
  const Case cases[] = {
      {"a re-login returns at once", 55, true, BattleTypes::None, "",
       {"end.CloseAllTipPanels", R"(end.Request connector.battleHandler.returnRoom {"_roomId":55,"battleTime":-1})"}},
      {"a first entry asks", 55, false, BattleTypes::None, "", {"end.Dialog reconnect_battle_return"}},
      {"no room while an MPVE battle shows: one button", 0, false, BattleTypes::MPVE, "",
       {"end.Dialog reconnect_battle_quit one button"}},
      {"no room while an RPVP battle shows: one button", 0, true, BattleTypes::RPVP, "",
       {"end.Dialog reconnect_battle_quit one button"}},
      {"no room, a prepared instance panel goes back", 0, false, BattleTypes::PVE, "InstanceZonePrepareBattlePanel",
       {"end.BackUIPanel"}},
      {"no room and another panel: nothing", 0, false, BattleTypes::None, "MainPanel", {}},
  };
  // One manager serves all rows, so the type and the top panel are set anew for each; otherwise a
  // row would inherit the state of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->SetCurrentBattleType(c.type);
    end->topPanel = c.topPanel;
    calls.clear();
    manager->CheckLastBattleState(c.roomId, c.relogin);
    EXPECT_EQ(CallsOf("end."), c.expected);
    // The id is stored even when it is 0, so a row without a room overwrites the 55 of an earlier
    // one.
    EXPECT_EQ(manager->RoomId(), c.roomId);
  }
}

TEST_F(BattleReconnectTest, TheDialogReturnsOrGivesUpAndAFailedGiveUpAsksAgain) {
  manager->CheckLastBattleState(55, false);
  ASSERT_TRUE(end->dialog);
  EXPECT_EQ(end->dialog->message, "text:reconnect_battle_return");
  EXPECT_EQ(end->dialog->confirmLabel, "text:reconnect_battle_ok");
  EXPECT_EQ(end->dialog->cancelLabel, "text:reconnect_battle_cancel");
  EXPECT_FALSE(end->dialog->oneButton);
  calls.clear();
  end->dialog->confirm();
  EXPECT_EQ(CallsOf("end."), (Calls{"end.CloseAllTipPanels",
                                    R"(end.Request connector.battleHandler.returnRoom {"_roomId":55,"battleTime":-1})"}));

  // Giving up while in a team leaves the room and the team.
  SetTeam(Json{{"id", 3}});
  calls.clear();
  // The fake still holds the dialog after its confirm ran, so the same question can be answered
  // the other way too.
  end->dialog->cancel();
  // Both requests are out before the test gives any reply: leaving the team does not wait for the
  // room to be left.
  EXPECT_EQ(CallsOf("end."), (Calls{"end.Request connector.battleHandler.leaveRoom {}",
                                    "end.Request connector.teamHandler.leaveTeam {}"}));
  // The leave failed: the same question again, for the same room.
  end->dialog.reset();
  calls.clear();
  // Replies are run by hand, with a success flag and the answer. False takes the failure path,
  // which must still know room 55 to ask about it again.
  end->replies["connector.battleHandler.leaveRoom"](false, Json{{"code", 500}});
  EXPECT_EQ(CallsOf("end."), (Calls{"end.Dialog reconnect_battle_return"}));
  EXPECT_EQ(manager->RoomId(), 55);
  // Without a team only the room is left; a successful leave ends it.
  SetTeam(Json());
  calls.clear();
  // This is the dialog opened by the failed leave; the first one was reset above.
  end->dialog->cancel();
  EXPECT_EQ(CallsOf("end."), (Calls{"end.Request connector.battleHandler.leaveRoom {}"}));
  calls.clear();
  end->replies["connector.battleHandler.leaveRoom"](true, Json::object());
  EXPECT_TRUE(CallsOf("end.").empty());
}

TEST_F(BattleReconnectTest, AStaleServerBattleViewIsLeftForTheMainScene) {
  for (const auto& [type, panel] : {std::pair{BattleTypes::MPVE, "MultiPlayersLoadingPanel"},
                                    std::pair{BattleTypes::RPVP, "RankingBattleLoadingPanel"}}) {
    SCOPED_TRACE(panel);
    // Confirming sets the type back to None, so each pass has to set its own again before the
    // check.
    manager->SetCurrentBattleType(type);
    manager->CheckLastBattleState(0, false);
    ASSERT_TRUE(end->dialog);
    calls.clear();
    end->dialog->confirm();
    EXPECT_EQ(manager->CurrentBattleType(), BattleTypes::None);
    EXPECT_EQ(CallsOf("env.LoadScene"), (Calls{"env.LoadScene MainScene"}));
    // The prefix also matches CloseAllTipPanels, so this shows too that the way out closes the
    // loading panel alone.
    EXPECT_EQ(CallsOf("end.Close"), (Calls{std::string("end.Close ") + panel}));
  }
}

TEST_F(BattleReconnectTest, DuringAConstraintGuideNothingIsAskedAndTheRoomIsKept) {
  // A re-login stores room 55 without opening a dialog, which gives the later check a known id to
  // compare with.
  manager->CheckLastBattleState(55, true);
  end->constraintGuide = true;
  calls.clear();
  // Had this call got past the guide check, the stored room would now be 77 and a dialog would be
  // in the log. The check therefore has to come before the id is stored.
  manager->CheckLastBattleState(77, false);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(manager->RoomId(), 55);
}

TEST_F(BattleReconnectTest, ALogoutResetsTheBattleAndKeepsTheScene) {
  LoadLevels({{1203, 1, 100, {}}});
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, 1203);
  // The time and the team get values that differ from their reset state, so the checks below can
  // tell a reset from a field that was never touched.
  manager->BattleUsedTime = 30;
  manager->PlayerTeam = {MakeActor("Player", BattleSide::Player)};
  calls.clear();
  // The manager is reached only through the notification, and no frame runs before the checks, so
  // the reset has to happen while the notification is being posted.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::LOG_OUT_GAME);
  EXPECT_EQ(manager->CurrentBattleType(), BattleTypes::None);
  EXPECT_EQ(manager->CurrentBattleModule(), BattleModules::None);
  EXPECT_EQ(manager->CurrentFunGameType(), FunGameTypes::None);
  EXPECT_EQ(manager->BattleUsedTime, 0);
  EXPECT_TRUE(manager->PlayerTeam.empty());
  EXPECT_EQ(CallsOf("client.EndBattle"), (Calls{"client.EndBattle"}));
  EXPECT_TRUE(CallsOf("env.LoadScene").empty());
  // A coordinator that is not active does not listen.
  manager->SetCurrentBattleType(BattleTypes::PVE);
  manager->SetEnabled(false);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::LOG_OUT_GAME);
  // An active manager would have set this to None, as the first half of the test shows.
  EXPECT_EQ(manager->CurrentBattleType(), BattleTypes::PVE);
}

TEST_F(BattleReconnectTest, TheForegroundAndTheTeamResetReachTheirParts) {
  // Of these four types only MPVE and RPVP pass the foreground event on to the server; PVE and PVP
  // must make no server call at all.
  for (const auto& [type, resumes] : {std::pair{BattleTypes::MPVE, true}, std::pair{BattleTypes::RPVP, true},
                                      std::pair{BattleTypes::PVE, false}, std::pair{BattleTypes::PVP, false}}) {
    manager->SetCurrentBattleType(type);
    calls.clear();
    manager->ResumeBattleEnterForeground();
    EXPECT_EQ(CallsOf("server.").size(), resumes ? 1u : 0u) << static_cast<int>(type);
  }
  DataCenterManager& store = DataCenterManager::GetInstance();
  const char* keys[] = {"team&&info", "team&&applicants", "instance_zone&&room_info", "iz_member_info",
                        "iz_member_ready_state"};
  // Each key first gets a value, so a null afterwards comes from the reset and not from a key that
  // was never filled.
  for (const char* key : keys) store.UpdateUserDataByKey(key, Json{{"x", 1}});
  manager->ResetTeamInfo();
  for (const char* key : keys) EXPECT_TRUE(store.GetUserDataByKey(key).IsNull()) << key;
}

}  // namespace
}  // namespace flow_test
