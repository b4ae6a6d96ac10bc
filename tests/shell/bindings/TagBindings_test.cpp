/*
 * Reads tag and layer constants from Lua and checks that assigning to either table raises an
 * error.
 */
#include "BindingTest.h"

using TagBindingsTest = zarn::test::BindingTest;

TEST_F(TagBindingsTest, TagsAndLayersAreReadOnlyConstants) {
  // LayersID works in both directions: a name gives its number and a number gives its name, while
  // a number without a name, such as 3, gives nil.
  Run(R"(
    tag = ZarnAux.Tags.SceneRenderingController
    pool = ZarnAux.LayersID.ObjectPoolLayer
    widgets = ZarnAux.LayersID.WidgetUI
    name = ZarnAux.LayersID[31]
    none = ZarnAux.LayersID[3] == nil
  )");
  EXPECT_EQ(Global<std::string>("tag"), "SceneRenderingController");
  EXPECT_EQ(Global<int>("pool"), 26);
  EXPECT_EQ(Global<int>("widgets"), 8);
  EXPECT_EQ(Global<std::string>("name"), "LightmapBakingAux");
  EXPECT_TRUE(Global<bool>("none"));
  EXPECT_NE(ErrorOf("ZarnAux.Tags.Boss = 'x'").find("read-only"), std::string::npos);
  EXPECT_NE(ErrorOf("ZarnAux.LayersID.UI = 6").find("read-only"), std::string::npos);
}
