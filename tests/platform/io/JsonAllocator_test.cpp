#include "platform/io/Json.h"
#include "platform/io/JsonAllocator.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace zarn::io {
namespace {

namespace blocks = json_blocks;

class JsonAllocatorTest : public ::testing::Test {
protected:
  void SetUp() override {
#ifdef ZARN_JSON_BLOCKS_DIRECT
    GTEST_SKIP() << "sanitizer builds use the global heap directly";
#endif
  }
  void TearDown() override {
    for (auto [block, bytes] : drained_) blocks::Give(block, bytes);
  }
  // Takes what this thread keeps of bytes' size, so that earlier tests of the
  // same process cannot have filled its budget; given back at the end.
  void Drain(std::size_t bytes) {
    while (blocks::KeptFor(bytes) > 0) drained_.emplace_back(blocks::Take(bytes), bytes);
  }

private:
  std::vector<std::pair<void*, std::size_t>> drained_;
};

TEST_F(JsonAllocatorTest, ABlockGivenBackIsHandedOutNextForAnySizeOfItsClass) {
  Drain(40);
  void* first = blocks::Take(40);
  blocks::Give(first, 40);
  EXPECT_EQ(blocks::KeptFor(40), 1u);
  // 33..48 bytes share a class; the next request of that class reuses the block.
  void* second = blocks::Take(48);
  EXPECT_EQ(second, first);
  EXPECT_EQ(blocks::KeptFor(40), 0u);
  blocks::Give(second, 48);
}

TEST_F(JsonAllocatorTest, AThreadKeepsNoMoreThanItsBudgetOfOneSizeAndNoLargeBlocks) {
  constexpr std::size_t kBytes = 256;
  const std::size_t budget = blocks::kBudgetPerClass / kBytes;
  std::vector<void*> taken;
  for (std::size_t i = 0; i < budget + 20; ++i) taken.push_back(blocks::Take(kBytes));
  for (void* block : taken) blocks::Give(block, kBytes);
  EXPECT_EQ(blocks::KeptFor(kBytes), budget);

  constexpr std::size_t kLarge = blocks::kGrain * blocks::kClasses + 1;
  blocks::Give(blocks::Take(kLarge), kLarge);
  EXPECT_EQ(blocks::KeptFor(kLarge), 0u);
}

// A push is decoded on the transport thread and may be dropped on another;
// the dropping thread keeps the blocks and builds its own values from them.
TEST_F(JsonAllocatorTest, ValuesMadeOnOneThreadAreFreedAndReusedOnAnother) {
  std::vector<Json> made;
  std::thread maker([&] {
    for (int i = 0; i < 50; ++i) made.push_back(Json{{"id", i}, {"name", "a name longer than the small-string buffer"}, {"list", {1, 2, 3}}});
  });
  maker.join();
  Drain(sizeof(Json::object_t));
  made.clear();
  EXPECT_GT(blocks::KeptFor(sizeof(Json::object_t)), 0u);

  Json again = Json::parse(R"({"id": 1, "list": [1, 2]})");
  EXPECT_EQ(again["list"].size(), 2u);

  // A thread that kept blocks gives them back when it ends; a value dropped
  // after that, by a thread-local object made before the lists were first
  // used, goes straight back to the heap.
  std::thread keeper([] {
    struct Late {
      Json value = Json::array({1, 2});
      ~Late() {
        value = nullptr;
        EXPECT_EQ(blocks::KeptFor(sizeof(Json::array_t)), 0u);
      }
    };
    thread_local Late late;
    std::vector<Json> values(20, Json::array({1, 2}));
    values.clear();
    EXPECT_GT(blocks::KeptFor(sizeof(Json::array_t)), 0u);
  });
  keeper.join();
}

}  // namespace
}  // namespace zarn::io
