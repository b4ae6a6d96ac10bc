#include "EngineFixture.h"

#include "platform/engine/Random.h"
#include "platform/engine/RandomStream.h"

#include <gmock/gmock.h>

#include <vector>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;

namespace {

TEST(RandomStream, IsTheReferencePcg32) {
  // The published first outputs of PCG32 seeded with 42 on stream 54.
  RandomStream rng(42, 54);
  std::vector<std::uint32_t> out;
  for (int i = 0; i < 6; ++i) out.push_back(rng.NextUInt());
  EXPECT_THAT(out, ElementsAre(0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu));
}

TEST(RandomStream, DrawsStayInTheirRanges) {
  RandomStream rng(7);
  bool sawLow = false, sawHigh = false;
  std::vector<int> counts(5);
  for (int i = 0; i < 100000; ++i) {
    float v = rng.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    float r = rng.Range(-2.0f, 3.0f);
    ASSERT_GE(r, -2.0f);
    ASSERT_LE(r, 3.0f);
    int n = rng.Range(10, 15);
    ASSERT_GE(n, 10);
    ASSERT_LT(n, 15);  // max excluded
    ++counts[static_cast<std::size_t>(n - 10)];
    sawLow |= v < 0.001f;
    sawHigh |= v > 0.999f;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  for (int c : counts) EXPECT_NEAR(c, 20000, 1000);
  EXPECT_EQ(rng.Range(4, 4), 4);  // an empty range gives its minimum
  EXPECT_EQ(rng.Range(4, 1), 4);
  EXPECT_FLOAT_EQ(rng.Range(2.0f, 2.0f), 2.0f);
  // The full int range works without overflow.
  int wide = rng.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_LT(wide, std::numeric_limits<int>::max());
}

class RandomSource : public EngineTest {};

// Draws of every kind from the simulation stream, for comparing runs.
std::vector<float> Sample(RandomStream& s) {
  std::vector<float> out;
  for (int i = 0; i < 4; ++i) {
    out.push_back(s.Value());
    out.push_back(s.Range(1.0f, 5.0f));
    out.push_back(static_cast<float>(s.Range(0, 100)));
  }
  return out;
}

TEST_F(RandomSource, OneSeedGivesOneSequenceOnEveryRun) {
  Random::Seed(20240601);
  std::vector<float> first = Sample(Random::Simulation());
  Random::Seed(20240601);
  EXPECT_EQ(Sample(Random::Simulation()), first);
  EXPECT_EQ(Random::CurrentSeed(), 20240601u);
  // Pinned values: a change of algorithm or of draw would change replays.
  Random::Seed(1);
  RandomStream& s = Random::Simulation();
  EXPECT_EQ(s.Range(0, 1000), 787);
  EXPECT_EQ(s.Range(0, 1000), 84);
  EXPECT_FLOAT_EQ(s.Value(), 0.75058216f);
}

TEST_F(RandomSource, CosmeticDrawsLeaveTheSimulationStreamAlone) {
  Random::Seed(99);
  std::vector<float> quiet = Sample(Random::Simulation());
  Random::Seed(99);
  std::vector<float> busy;
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 17; ++k) Random::Cosmetic().Value();  // presentation draws in between
    busy.push_back(Random::Simulation().Value());
    busy.push_back(Random::Simulation().Range(1.0f, 5.0f));
    busy.push_back(static_cast<float>(Random::Simulation().Range(0, 100)));
  }
  EXPECT_EQ(busy, quiet);
  // The two streams of a seed are different sequences.
  Random::Seed(99);
  EXPECT_NE(Random::Simulation().NextUInt(), Random::Cosmetic().NextUInt());
}

}  // namespace
