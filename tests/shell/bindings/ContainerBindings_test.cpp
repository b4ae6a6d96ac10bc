/*
 * Drives the script-side string stack through a repeated push, the removal of an absent entry and
 * a pop on empty.
 */
#include "BindingTest.h"

using ContainerBindingsTest = zarn::test::BindingTest;

TEST_F(ContainerBindingsTest, TheStringStackMovesARepeatedPushToTheTop) {
  // The second push of A turns A, B, C into B, C, A, so the count stays 3 and the pops join to
  // "ACB".
  Run(R"(
    local s = ZarnAux.PellumarStack.New()
    s:Push("A") s:Push("B") s:Push("C") s:Push("A")
    s:Remove("absent")
    top, count = s:Peek(), s.Count
    popped = s:Pop() .. s:Pop() .. s:Pop()
    empty = s.Count == 0 and not s:IsInStack("A")
  )");
  EXPECT_EQ(Global<std::string>("top"), "A");
  EXPECT_EQ(Global<int>("count"), 3);
  EXPECT_EQ(Global<std::string>("popped"), "ACB");
  EXPECT_TRUE(Global<bool>("empty"));
  EXPECT_NE(ErrorOf("ZarnAux.PellumarStack.New():Pop()").find("empty"), std::string::npos);
}
