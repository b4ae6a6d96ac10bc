#include "platform/io/FolderLock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zarn::io;
using namespace zarn::io::testing;

// One owner at a time: a second taker is refused at once and told who holds
// the folder; once the owner lets go, the folder can be taken again.
TEST(FolderLock, OneOwnerAtATime) {
  TempFolder folder;
  auto first = FolderLock::Acquire(folder.Path());
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(ReadText(folder / FolderLock::kFileName), std::to_string(::getpid()));

  auto second = FolderLock::Acquire(folder.Path());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, std::errc::resource_unavailable_try_again);
  EXPECT_NE(second.error().message.find("is in use by process " + std::to_string(::getpid())), std::string::npos)
      << second.error().message;

  { FolderLock gone = std::move(*first); }
  EXPECT_TRUE(FolderLock::Acquire(folder.Path()));
}

TEST(FolderLock, AFolderThatCannotHoldTheLockFileIsAnError) {
  TempFolder folder;
  auto missing = FolderLock::Acquire(folder / "missing");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("cannot make the lock file"), std::string::npos) << missing.error().message;
}
