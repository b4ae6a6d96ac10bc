/*
 * Checks how FolderSceneSource turns scene and template names into the text of JSON files below a
 * root folder. The fixture lays out a temporary folder for a test and removes it afterwards; each
 * test builds a source on that root and reads by name. A refused name and an entry that is no
 * regular file both give no text and an error in the log, while a missing file gives no text and
 * no log line.
 */
#include "platform/engine/FolderSceneSource.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace zarn::engine;

namespace {

class Folder : public ::testing::Test {
protected:
  Folder() {
    // The test's name in the path keeps the folders of this fixture's tests apart within a run.
    root = std::filesystem::temp_directory_path() /
           ("zarn_engine_folder_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates" / "Effects");
    // Each temporary stream closes at the end of its statement, so the files are complete before a
    // test reads them.
    std::ofstream(root / "scenes" / "Startup.json") << R"({"objects": []})";
    std::ofstream(root / "templates" / "Effects" / "hit.json") << R"({"name": "hit"})";
    // From scenes, "../secret" would lead to this existing file, so getting no text for that name
    // cannot be put down to a missing file.
    std::ofstream(root / "secret.json") << "outside";
  }
  ~Folder() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(Folder, ReadsScenesAndTemplatesByName) {
  FolderSceneSource source(root);
  EXPECT_EQ(source.SceneText("Startup"), R"({"objects": []})");
  EXPECT_EQ(source.TemplateText("Effects/hit"), R"({"name": "hit"})");
  EXPECT_FALSE(source.SceneText("Missing"));
  EXPECT_FALSE(source.TemplateText("Startup"));  // scenes and templates are apart
}

TEST_F(Folder, RefusesNamesThatLeaveTheFolder) {
  FolderSceneSource source(root);
  for (const char* name : {"../secret", "../../etc/passwd", "/etc/passwd", "a\\b", "Effects//hit", "./Startup",
                           "C:/x", ""}) {
    // A new capture for each name, so that an error logged for an earlier name cannot satisfy the
    // check for this one.
    LogCapture log;
    EXPECT_FALSE(source.SceneText(name)) << name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a plain relative name")) << name;
  }
}

// A scene file that is no file (a FIFO would block the load, a device never
// end) is named in the log and not opened; a missing one is only missing,
// for another source may have it.
TEST_F(Folder, ASceneThatIsNoFileIsNamedAndNotOpened) {
  FolderSceneSource source(root);
  const std::filesystem::path scenes = root / "scenes";
  std::filesystem::create_directories(scenes / "Folder.json");
  ASSERT_EQ(::mkfifo((scenes / "Fifo.json").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", scenes / "Device.json");
  for (const char* name : {"Folder", "Fifo", "Device"}) {
    LogCapture log;
    EXPECT_FALSE(source.SceneText(name)) << name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'" + (scenes / (std::string(name) + ".json")).string() +
                                                  "': it is not a regular file")) << name;
  }
  LogCapture log;
  EXPECT_FALSE(source.SceneText("Missing"));
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
