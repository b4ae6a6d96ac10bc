/*
 * Runs Lua chunks against the bound GlobalConstants table and checks the outcome from both sides.
 * The fixture registers the bindings on the script state L; a chunk then leaves results in Lua
 * globals or writes to the table, and the test reads those globals or the C++ statics themselves.
 * Refused writes are recognised by the error text of the failing chunk.
 */
#include "../shell/bindings/BindingTest.h"
#include "config/ConfigBindings.h"
#include "config/GlobalConstants.h"

using ZarnAux::GlobalConstants;

namespace {

struct GlobalConstantsBindingsTest : zarn::test::BindingTest {
  GlobalConstantsBindingsTest() { RegisterGlobalConstantsBindings(L); }
  // The fields are static and outlive the fixture, so a value written by a script would otherwise
  // reach later tests in the same process.
  ~GlobalConstantsBindingsTest() override {
    GlobalConstants::PlayerTeamMemberNum = 5;
    GlobalConstants::Vector3_OutSideWorld = {9999.0f, 9999.0f, 9999.0f};
    GlobalConstants::BattleTimeScale = {1.0f, 1.4f, 1.8f};
    GlobalConstants::JobColorHexCode = {"24DAFFFF", "F94421FF", "26CCEDFF", "27ED42FF"};
  }
};

}  // namespace

TEST_F(GlobalConstantsBindingsTest, ConstantsAreReadOnly) {
  Run(R"(
    local G = ZarnAux.GlobalConstants
    team, green, angle, daemon = G.PlayerTeamMemberNum, G.Color_Green, G.AroundAngle, G.DaemonObjectName
    colors = #G.JobColor
  )");
  EXPECT_EQ(Global<int>("team"), 5);
  EXPECT_EQ(Global<std::string>("green"), "[27ED42FF]");
  EXPECT_FLOAT_EQ(Global<float>("angle"), 0.5f);
  EXPECT_EQ(Global<std::string>("daemon"), "daemon");
  EXPECT_EQ(Global<int>("colors"), 13);
  for (const char* write : {"ZarnAux.GlobalConstants.Max_Int_Count = 1", "ZarnAux.GlobalConstants.Color_Green = ''",
                            "ZarnAux.GlobalConstants.Hero_Base_Avatar_URL = ''"}) {
    EXPECT_NE(ErrorOf(write).find("read-only"), std::string::npos) << write;
  }
}

TEST_F(GlobalConstantsBindingsTest, TheFiveFieldsAreWritable) {
  // Lua counts from 1, so colors[2] here is JobColor[1] in C++. The edit of colors takes effect
  // only through the assignment back to G.JobColor; JobColorHexCode gets no such assignment and
  // keeps its first value.
  Run(R"(
    local G = ZarnAux.GlobalConstants
    local out = G.Vector3_OutSideWorld
    out.x = 0                            -- a copy: the field is unchanged
    G.PlayerTeamMemberNum = 6
    G.Vector3_OutSideWorld = ZarnEngine.Vector3.New(1, 2, 3)
    G.BattleTimeScale = { 1, 2, 4 }
    local colors = G.JobColor
    colors[2] = "pink"
    G.JobColor = colors
    G.JobColorHexCode[1] = "000000FF"    -- writes into a copy only
  )");
  EXPECT_EQ(GlobalConstants::PlayerTeamMemberNum, 6);
  EXPECT_EQ(GlobalConstants::Vector3_OutSideWorld, (zarn::engine::Vector3{1, 2, 3}));
  EXPECT_EQ(GlobalConstants::BattleTimeScale[2], 4.0f);
  EXPECT_EQ(GlobalConstants::JobColor[1], "pink");
  EXPECT_EQ(GlobalConstants::JobColorHexCode[0], "24DAFFFF");
  EXPECT_NE(ErrorOf("ZarnAux.GlobalConstants.BattleTimeScale = { 1, 2 }").find("exactly 3 values"), std::string::npos);
  EXPECT_EQ(GlobalConstants::BattleTimeScale[0], 1.0f);
}
