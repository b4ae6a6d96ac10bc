/*
 * Tests QXUtilities' download caches for pictures and user avatars against real local HTTP and
 * HTTPS servers. A request that the cache can answer calls back before it returns. Otherwise the
 * transfer's result goes to the test's queue, and callbacks run only while Wait or Settle pumps
 * it. Received textures are on loan and are given back with UnloadImage, which the tests follow
 * through LentTextureCount. The servers and their hit counters live for the whole suite, while the
 * persistent folder, engine and connection are new for each test. The last tests need none of
 * these and check completeness detection, cache file names and folder confinement directly.
 */
#include "shell/QXUtilities.h"

#include "../platform/io/TestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "shell/DiskManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <memory>

using namespace std::chrono_literals;
using ZarnAux::QXUtilities;
using zarn::engine::Texture2D;
using zarn::io::Bytes;
using zarn::io::testing::PeerProcess;
using zarn::io::testing::PeersDir;
using zarn::io::testing::ReadText;
using zarn::io::testing::TempFolder;
using zarn::io::testing::Tree;

namespace {

// The encoder may deliver its output in several pieces, so each call appends to the buffer passed
// as context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

Bytes Png(int width, int height) {
  // Four channels per pixel, all of the same value. Only the size matters: tests tell pictures
  // apart by their width.
  Bytes out, pixels(static_cast<std::size_t>(width * height * 4), 200);
  stbi_write_png_to_func(&Append, &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  zarn::io::testing::WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// What the callbacks of one request received, in call order.
struct Received {
  std::vector<Texture2D*> textures;
  QXUtilities::TextureAction Action() {
    return [this](Texture2D* t) { textures.push_back(t); };
  }
};

// One HTTPS server of the test authority serving a folder, one of an
// authority nobody trusts, and an engine whose persistent folder is fresh
// for every test.
class ImageCache : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Keeps a proxy configured on the machine from catching the requests to the loopback servers.
    setenv("no_proxy", "127.0.0.1", 1);
    certs_ = new TempFolder;
    files_ = new TempFolder;
    std::string make = "sh '" + PeersDir() + "/make_test_certs.sh' '" + certs_->Path().string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string server = PeersDir() + "/http_test_server.py";
    https_ = new PeerProcess({"python3", server, "--cert", (*certs_ / "server.pem").string(), "--key",
                              (*certs_ / "server.key").string(), "--files", files_->Path().string()});
    rogue_ = new PeerProcess({"python3", server, "--cert", (*certs_ / "rogue-server.pem").string(), "--key",
                              (*certs_ / "rogue-server.key").string(), "--files", files_->Path().string()});
    // Started without a certificate, so this one speaks plain HTTP.
    plain_ = new PeerProcess({"python3", server, "--files", files_->Path().string()});
    // A port of 0 or less means that the server did not come up. Stopping here gives a clear
    // failure instead of timeouts in each test.
    ASSERT_GT(https_->Port(), 0);
    ASSERT_GT(rogue_->Port(), 0);
    ASSERT_GT(plain_->Port(), 0);
    WriteBytes(*files_ / "pic.png", Png(16, 8));
    WriteBytes(*files_ / "a/same.png", Png(4, 4));
    WriteBytes(*files_ / "b/same.png", Png(8, 2));
    Bytes png = Png(16, 8);
    // A PNG ends with a 12-byte closing chunk, so dropping 6 bytes cuts through it: the picture's
    // header and data are intact and only the end is missing.
    WriteBytes(*files_ / "cut.png", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 6)));
    // User n gets an n by n picture, so a texture's width tells whose avatar arrived.
    for (int uid : {1, 2, 3, 4}) WriteBytes(*files_ / fmt::format("get_avatar/{}.png", uid), Png(uid, uid));
  }
  static void TearDownTestSuite() {
    delete https_;
    delete rogue_;
    delete plain_;
    delete files_;
    delete certs_;
  }

  ImageCache() {
    zarn::engine::EngineConfig config;
    // The path must be in the configuration before the engine is created, because the caches write
    // below it.
    config.application.persistentDataPath = persistent.Path().string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    Connect(Https("/files/get_avatar/"));
  }
  // The cache's connection, with the gateway's avatar address.
  void Connect(const std::string& avatarUrl) {
    ZarnAux::QXUtilitiesConnection connection;
    // The certificate authority was made for this run, so without it the client would reject the
    // test server too.
    connection.http.extraCaPem = ReadText(*certs_ / "ca.pem");
    // Results wait in the queue until the test pumps it, so callbacks run at moments the test
    // chooses and can use its local variables.
    connection.deliver = queue.AsExecutor();
    // Reads the member at each call, so a test can change maxAvatars after the connection is set.
    // Any other setting reads as 0.
    connection.globalSetting = [this](std::string_view name) { return name == "userAvatarBufferMaxCount" ? maxAvatars : 0.0f; };
    connection.avatarUrl = [avatarUrl] { return avatarUrl; };
    connection.functionList = [this] { return switchedOff; };
    QXUtilities::SetConnection(std::move(connection));
  }
  ~ImageCache() override {
    // Stops the cache before the fixture's members go: the connection's functions refer to this
    // object and its queue.
    QXUtilities::Shutdown();
    QXUtilities::SetConnection({});
  }

  static std::string Https(const std::string& path) { return fmt::format("https://127.0.0.1:{}{}", https_->Port(), path); }
  static std::string Plain(const std::string& path) { return fmt::format("http://127.0.0.1:{}{}", plain_->Port(), path); }
  static std::string Rogue(const std::string& path) { return fmt::format("https://127.0.0.1:{}{}", rogue_->Port(), path); }
  static int Hits(const std::string& name) {
    zarn::io::HttpRequest request;
    request.url = Https("/hits/" + name);
    // Asks the server itself how often it served a name, past the cache under test. A failed
    // request gives -1, which can't pass for a real count.
    auto result = zarn::io::HttpClient::Fetch(request, {ReadText(*certs_ / "ca.pem")});
    return result.ok ? std::stoi(std::string(result.body.begin(), result.body.end())) : -1;
  }
  bool Wait(const std::function<bool()>& done) { return queue.RunUntil(done, 10s); }
  // Runs what the transfers deliver for a moment, for outcomes that call nobody.
  void Settle() { queue.RunUntil([] { return false; }, 500ms); }
  std::vector<std::string> TempImages() { return Tree(persistent / "TempImage"); }

  // Declared before the engine and so destroyed after it: the folder outlives whatever the engine
  // may still have open there.
  TempFolder persistent;
  std::unique_ptr<zarn::engine::Engine> engine;
  zarn::io::testing::TestQueue queue;
  float maxAvatars = 2;
  std::vector<int> switchedOff;
  static TempFolder* certs_;
  static TempFolder* files_;
  static PeerProcess* https_;
  static PeerProcess* rogue_;
  static PeerProcess* plain_;
};

TempFolder* ImageCache::certs_ = nullptr;
TempFolder* ImageCache::files_ = nullptr;
PeerProcess* ImageCache::https_ = nullptr;
PeerProcess* ImageCache::rogue_ = nullptr;
PeerProcess* ImageCache::plain_ = nullptr;

TEST_F(ImageCache, TwoRequestsWhileItDownloadsMakeOneHitAndShareOneTexture) {
  Received first, second, third;
  QXUtilities::DownloadImage(Https("/files/pic.png"), 5, first.Action(), "");
  // Made before the queue is pumped, so the first download can't have been delivered yet and this
  // request joins it.
  QXUtilities::DownloadImage(Https("/files/pic.png"), 5, second.Action(), "");
  ASSERT_TRUE(Wait([&] { return !second.textures.empty(); }));
  ASSERT_EQ(first.textures.size(), 1u);
  ASSERT_NE(first.textures[0], nullptr);
  EXPECT_EQ(first.textures[0], second.textures[0]);
  EXPECT_EQ(first.textures[0]->Width(), 16);
  // The counter belongs to the server and lasts for the suite, so this exact number also relies on
  // no other test fetching pic.png from the trusted HTTPS server.
  EXPECT_EQ(Hits("pic.png"), 1);
  // A type of 5 means the temporary folder; the file is named by the address's hash.
  EXPECT_EQ(TempImages(), std::vector<std::string>{QXUtilities::CacheFileName(Https("/files/pic.png"))});

  // Cached: the callback runs before DownloadImage returns, with a texture of its own.
  QXUtilities::DownloadImage(Https("/files/pic.png"), 5, third.Action(), "");
  // No Wait in between: the answer has to be there already. It is decoded from the file again,
  // which is why the texture differs from the shared one.
  ASSERT_EQ(third.textures.size(), 1u);
  EXPECT_NE(third.textures[0], first.textures[0]);
  EXPECT_EQ(Hits("pic.png"), 1);

  // The shared texture lives until both receivers gave it back, and dies once.
  EXPECT_EQ(QXUtilities::LentTextureCount(), 2u);
  // A weak pointer watches the texture without keeping it alive, so expiry shows that the last
  // give-back released it.
  std::weak_ptr<zarn::engine::Asset> shared = first.textures[0]->weak_from_this();
  QXUtilities::UnloadImage(first.textures[0]);
  ASSERT_FALSE(shared.expired());
  EXPECT_FALSE(shared.lock()->IsDestroyed());
  QXUtilities::UnloadImage(second.textures[0]);
  EXPECT_TRUE(shared.expired());
  QXUtilities::UnloadImage(second.textures[0]);  // a second give-back is only a warning
  QXUtilities::UnloadImage(nullptr);
  QXUtilities::UnloadImage(third.textures[0]);
  EXPECT_EQ(QXUtilities::LentTextureCount(), 0u);
}

TEST_F(ImageCache, BadDownloadsAreNeitherDecodedNorCached) {
  // The cases fail in different ways: an error status, a picture without its end, a body that is
  // no picture and a file that does not exist.
  for (std::string path : {"/status/404", "/files/cut.png", "/bytes/300", "/files/missing.png"}) {
    Received got;
    QXUtilities::DownloadImage(Https(path), 1, got.Action(), "");
    ASSERT_TRUE(Wait([&] { return !got.textures.empty(); })) << path;
    // Exactly one call, with null: the caller learns of the failure once and has no texture to
    // give back.
    EXPECT_EQ(got.textures, std::vector<Texture2D*>{nullptr}) << path;
    EXPECT_TRUE(TempImages().empty()) << path;
  }
  // Nothing was kept, so the truncated picture is asked for again.
  Received again;
  QXUtilities::DownloadImage(Https("/files/cut.png"), 1, again.Action(), "");
  ASSERT_TRUE(Wait([&] { return !again.textures.empty(); }));
  // One hit from the loop and one from here. A cached failure would have left the count at 1.
  EXPECT_EQ(Hits("cut.png"), 2);
}

// A picture is bounded at 16 MiB: a body of exactly that much is taken (and,
// being no picture, dropped), one byte more or a body without end is refused
// before it fills the cache folder.
TEST_F(ImageCache, APictureBodyIsBoundedAt16MiB) {
  struct Case {
    std::string path;
    // All three cases end in the same null texture, so the log line is what tells a refused size
    // from a body that was read in full and then rejected.
    const char* logged;
  } cases[] = {
      {"/bytes/16777216", "is not a whole picture"},
      {"/bytes/16777217", "larger than the 16777216 bytes allowed"},
      {"/endless", "larger than the 16777216 bytes allowed"},
  };
  for (const auto& c : cases) {
    zarn::engine::LogCapture log;
    Received got;
    QXUtilities::DownloadImage(Https(c.path), 1, got.Action(), "");
    ASSERT_TRUE(Wait([&] { return !got.textures.empty(); })) << c.path;
    EXPECT_EQ(got.textures, std::vector<Texture2D*>{nullptr}) << c.path;
    EXPECT_TRUE(log.Contains(c.logged)) << c.path;
    EXPECT_TRUE(TempImages().empty()) << c.path;
  }
}

TEST_F(ImageCache, AnIncompleteCachedFileIsDownloadedAgain) {
  std::string url = Https("/files/a/same.png");
  Bytes png = Png(4, 4);
  // Only the first 20 bytes are written, under the very name the cache will look for. Type 0 reads
  // from the permanent folder.
  WriteBytes(persistent / "PermanentImage" / QXUtilities::CacheFileName(url), Bytes(png.begin(), png.begin() + 20));
  Received got;
  QXUtilities::DownloadImage(url, 0, got.Action(), "");
  // A usable cached file would have been answered already, so an empty list here shows that the
  // cut file was rejected and a download started.
  EXPECT_TRUE(got.textures.empty());
  ASSERT_TRUE(Wait([&] { return !got.textures.empty(); }));
  ASSERT_NE(got.textures[0], nullptr);
  EXPECT_EQ(got.textures[0]->Width(), 4);
  QXUtilities::UnloadImage(got.textures[0]);
}

TEST_F(ImageCache, AddressesWithTheSameLastSegmentKeepTheirOwnFiles) {
  Received a, b;
  QXUtilities::DownloadImage(Https("/files/a/same.png"), 1, a.Action(), "/icons");
  QXUtilities::DownloadImage(Https("/files/b/same.png"), 1, b.Action(), "/icons");
  ASSERT_TRUE(Wait([&] { return !a.textures.empty() && !b.textures.empty(); }));
  ASSERT_TRUE(a.textures[0] && b.textures[0]);
  // The widths 4 and 8 show that neither picture replaced the other, even though both requests
  // were under way together in one folder.
  EXPECT_EQ(a.textures[0]->Width(), 4);
  EXPECT_EQ(b.textures[0]->Width(), 8);
  EXPECT_EQ(Tree(persistent / "TempImage" / "icons").size(), 2u);
  QXUtilities::UnloadImage(a.textures[0]);
  QXUtilities::UnloadImage(b.textures[0]);
}

TEST_F(ImageCache, RefusedAddressesAndFoldersAnswerAtOnceWithNoTexture) {
  zarn::engine::LogCapture log;
  // The folders try to climb out with "..", also with backslashes as separators. The two addresses
  // use schemes that are not accepted while the gateway address is HTTPS.
  const std::pair<std::string, std::string> refused[] = {
      {Https("/files/pic.png"), "/../../escape"},
      {Https("/files/pic.png"), "sub/../.."},
      {Https("/files/pic.png"), "/a\\..\\b"},
      {fmt::format("http://127.0.0.1:{}/files/pic.png", https_->Port()), ""},
      {"ftp://127.0.0.1/pic.png", ""},
  };
  for (const auto& [url, folder] : refused) {
    Received got;
    QXUtilities::DownloadImage(url, 1, got.Action(), folder);
    EXPECT_EQ(got.textures, std::vector<Texture2D*>{nullptr}) << url << " " << folder;
  }
  // From TempImage, the first folder would lead up twice, to the parent of the persistent folder.
  // Nothing may have been created there.
  EXPECT_FALSE(std::filesystem::exists(persistent.Path().parent_path() / "escape"));
  // A server whose certificate no trusted authority signed.
  Received rogue;
  // This address looks acceptable, so the refusal comes only once the connection is tried, and the
  // test has to wait for it.
  QXUtilities::DownloadImage(Rogue("/files/pic.png"), 1, rogue.Action(), "");
  ASSERT_TRUE(Wait([&] { return !rogue.textures.empty(); }));
  EXPECT_EQ(rogue.textures, std::vector<Texture2D*>{nullptr});
  EXPECT_TRUE(TempImages().empty());
}

TEST_F(ImageCache, APlainHttpGatewayLetsPicturesAndAvatarsComeOverPlainHttp) {
  // The scheme of the gateway's avatar address decides whether plain HTTP is accepted, for
  // ordinary pictures as well as for avatars.
  Connect(Plain("/files/get_avatar/"));
  Received picture, avatar;
  auto& owner = zarn::engine::SceneObject::Create("icon");
  QXUtilities::DownloadImage(Plain("/files/pic.png"), 1, picture.Action(), "");
  QXUtilities::DownloadUserIcon(1, 1, &owner, avatar.Action());
  ASSERT_TRUE(Wait([&] { return !picture.textures.empty() && !avatar.textures.empty(); }));
  ASSERT_NE(picture.textures[0], nullptr);
  ASSERT_NE(avatar.textures[0], nullptr);
  EXPECT_EQ(picture.textures[0]->Width(), 16);
  QXUtilities::UnloadImage(picture.textures[0]);
  QXUtilities::UnloadImage(avatar.textures[0]);
  // Other schemes stay refused.
  Received ftp;
  QXUtilities::DownloadImage("ftp://127.0.0.1/pic.png", 1, ftp.Action(), "");
  EXPECT_EQ(ftp.textures, std::vector<Texture2D*>{nullptr});
}

TEST_F(ImageCache, ForgottenCallbacksAreNotCalledButTheFileIsKept) {
  Received got;
  QXUtilities::DownloadImage(Https("/files/b/same.png"), 1, got.Action(), "");
  // Drops the waiting callback but not the transfer, which still finishes and writes its file.
  QXUtilities::ClearDownloadImagenAction();
  ASSERT_TRUE(Wait([&] { return !TempImages().empty(); }));
  Settle();
  EXPECT_TRUE(got.textures.empty());
  // No receiver was left, so no texture may be on loan; nobody could give it back.
  EXPECT_EQ(QXUtilities::LentTextureCount(), 0u);
}

TEST_F(ImageCache, AvatarCacheEmptiesWhenItTakesOneMoreThanTheSetting) {
  auto& owner = zarn::engine::SceneObject::Create("icon");
  // The setting is 2, so the count goes 1, 2 and then 3, which exceeds it and empties the cache.
  // The avatar that caused it is still delivered but is not kept.
  for (int uid : {1, 2, 3}) {
    Received got;
    QXUtilities::DownloadUserIcon(uid, 100, &owner, got.Action());
    ASSERT_TRUE(Wait([&] { return !got.textures.empty(); })) << uid;
    ASSERT_NE(got.textures[0], nullptr);
    EXPECT_EQ(got.textures[0]->Width(), uid);
    QXUtilities::UnloadImage(got.textures[0]);
    if (uid < 3) {
      // The users are numbered from 1 in the order they are asked for, so the id equals the
      // expected count.
      EXPECT_EQ(DiskManager::ReadAvatarDataFromDisk("bufferCount"), zarn::io::Json(uid));
    }
  }
  // The third new avatar passed the limit of 2: the cache is empty again.
  EXPECT_EQ(DiskManager::ReadAvatarDataFromDisk("bufferCount"), zarn::io::Json(0));
  // The day's count is separate from the cache's and survives the emptying.
  EXPECT_EQ(DiskManager::ReadAvatarDataFromDisk("todayDownloadCount"), zarn::io::Json(3));
  EXPECT_FALSE(DiskManager::ReadAvatarDataFromDisk("3"));
  // Earlier requests already raised this counter, so the check compares the difference and not a
  // fixed number.
  int before = Hits("get_avatar/3.png");
  Received again;
  QXUtilities::DownloadUserIcon(3, 100, &owner, again.Action());
  ASSERT_TRUE(Wait([&] { return !again.textures.empty(); }));
  EXPECT_EQ(Hits("get_avatar/3.png"), before + 1);
  QXUtilities::UnloadImage(again.textures[0]);
}

TEST_F(ImageCache, AvatarVersionsOwnersAndFailures) {
  // High enough that the cache isn't emptied during this test, which would hide the effects of
  // versions and counts.
  maxAvatars = 10;
  auto& owner = zarn::engine::SceneObject::Create("icon");
  Received first;
  QXUtilities::DownloadUserIcon(4, 1, &owner, first.Action());
  ASSERT_TRUE(Wait([&] { return !first.textures.empty(); }));
  QXUtilities::UnloadImage(first.textures[0]);
  int hits = Hits("get_avatar/4.png");

  // Same version: from the cache at once.
  Received cached;
  QXUtilities::DownloadUserIcon(4, 1, &owner, cached.Action());
  ASSERT_EQ(cached.textures.size(), 1u);
  QXUtilities::UnloadImage(cached.textures[0]);
  EXPECT_EQ(Hits("get_avatar/4.png"), hits);

  // A new version is downloaded again and not counted; a callback whose owner
  // went away meanwhile is not called; one key registers once.
  auto& gone = zarn::engine::SceneObject::Create("gone");
  Received kept, dropped;
  int key = 0;
  QXUtilities::DownloadUserIcon(4, 2, &owner, kept.Action(), &key);
  // Repeats the request with the same key variable. Without the key, the same receiver would be
  // registered twice and called twice.
  QXUtilities::DownloadUserIcon(4, 2, &owner, kept.Action(), &key);
  QXUtilities::DownloadUserIcon(4, 2, &gone, dropped.Action());
  zarn::engine::SceneObject::Destroy(&gone);
  // The destruction takes effect in this frame, before the queue is pumped, so the owner is
  // already gone when the download is delivered.
  engine->Frame(0.02);
  ASSERT_TRUE(Wait([&] { return !kept.textures.empty(); }));
  Settle();
  EXPECT_EQ(kept.textures.size(), 1u);
  EXPECT_TRUE(dropped.textures.empty());
  // Three requests for the new version were made, but only one transfer.
  EXPECT_EQ(Hits("get_avatar/4.png"), hits + 1);
  EXPECT_EQ(DiskManager::ReadAvatarDataFromDisk("4"), zarn::io::Json(2));
  // Still 1: replacing user 4's picture by a newer version adds no entry to the cache.
  EXPECT_EQ(DiskManager::ReadAvatarDataFromDisk("bufferCount"), zarn::io::Json(1));
  QXUtilities::UnloadImage(kept.textures[0]);

  // A user without an avatar: nobody is called, nothing is counted or kept.
  Received none;
  QXUtilities::DownloadUserIcon(99, 1, &owner, none.Action());
  // Unlike DownloadImage, a failed avatar gives no callback, not even with null, so there is no
  // event to wait for.
  Settle();
  EXPECT_TRUE(none.textures.empty());
  EXPECT_FALSE(DiskManager::ReadAvatarDataFromDisk("99"));
  EXPECT_FALSE(std::filesystem::exists(persistent / "UserAvatar" / "99.png"));
  EXPECT_EQ(DiskManager::ReadAvatarDataFromDisk("bufferCount"), zarn::io::Json(1));
}

TEST_F(ImageCache, SwitchedOffFunctions) {
  EXPECT_FALSE(QXUtilities::CheckToggleState(7));
  // The list names what is switched off, so true from CheckToggleState means that the function is
  // off.
  switchedOff = {3, 7};
  EXPECT_TRUE(QXUtilities::CheckToggleState(7));
  EXPECT_FALSE(QXUtilities::CheckToggleState(4));
}

Bytes With(std::initializer_list<std::uint8_t> start, std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint8_t>> at) {
  // Filled with 1 so that no marker or size field appears by accident. The start must fit into the
  // size, and each position must lie below it, because neither is checked.
  Bytes b(size, 1);
  std::copy(start.begin(), start.end(), b.begin());
  for (auto [p, v] : at) b[p] = v;
  return b;
}

TEST(ImageCompleteness, EndMarkersAndDeclaredSizes) {
  Bytes png = Png(3, 3);
  const std::initializer_list<std::uint8_t> gif = {71, 73, 70, 56}, jpeg = {255, 216}, bmp = {66, 77};
  // A BMP declares its size in bytes 2 to 5, lowest byte first: 40 matches the 40 bytes present,
  // 41 does not. In 20 bytes, the GIF marker is accepted from position 10, len / 2, up to 18, so
  // one at 9 is too early. The JPEG marker counts only in the last two bytes. Anything of an
  // unknown kind is incomplete.
  struct Case {
    const char* name;
    Bytes bytes;
    bool complete;
  } cases[] = {
      {"png", png, true},
      {"png cut before its closing chunk", Bytes(png.begin(), png.end() - 1), false},
      {"bmp of its size", With(bmp, 40, {{2, 40}, {3, 0}, {4, 0}, {5, 0}}), true},
      {"bmp shorter than declared", With(bmp, 40, {{2, 41}, {3, 0}, {4, 0}, {5, 0}}), false},
      {"bmp too short for a size", Bytes{66, 77, 1}, false},
      {"gif ending at len - 2", With(gif, 20, {{18, 0}, {19, 59}}), true},
      {"gif marker at len / 2", With(gif, 20, {{10, 0}, {11, 59}}), true},
      {"gif marker before len / 2", With(gif, 20, {{9, 0}, {10, 59}}), false},
      {"jpeg ending at len - 2", With(jpeg, 20, {{18, 255}, {19, 217}}), true},
      {"jpeg marker at len / 2", With(jpeg, 20, {{10, 255}, {11, 217}}), false},
      {"other", Bytes{1, 2, 3, 4, 5, 6}, false},
      {"empty", Bytes{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(QXUtilities::IsCompletedImage(c.bytes), c.complete) << c.name;
}

TEST(ImageCacheNames, HashOfTheWholeAddressAndASafeExtension) {
  std::string a = QXUtilities::CacheFileName("https://h/a/pic.png");
  // 64 characters of hash and the 4 of ".png". The folder is part of the hashed address, so the
  // same file name under /a and /b gives two names.
  EXPECT_EQ(a.size(), 64u + 4u);
  EXPECT_TRUE(a.ends_with(".png"));
  EXPECT_NE(a, QXUtilities::CacheFileName("https://h/b/pic.png"));
  // The query is not part of the extension, and the extension is lowercased. One that is not
  // accepted, such as ".sh", is left off, which leaves the bare 64 characters.
  EXPECT_TRUE(QXUtilities::CacheFileName("https://h/p.JPG?v=2").ends_with(".jpg"));
  EXPECT_EQ(QXUtilities::CacheFileName("https://h/p.sh").size(), 64u);
  EXPECT_EQ(QXUtilities::CacheFileName("noslash").size(), 64u);
  EXPECT_EQ(QXUtilities::ConfinedFolder("/c", ""), "/c");
  // Extra slashes are dropped, so a folder with a leading slash still ends up below the root.
  EXPECT_EQ(QXUtilities::ConfinedFolder("/c", "/sub//deeper/"), "/c/sub/deeper");
  // A part that is "." or "..", or that holds a colon, makes the whole folder invalid. The result
  // is then empty instead of a corrected path, so the caller has to handle a refusal.
  EXPECT_EQ(QXUtilities::ConfinedFolder("/c", "/.."), std::nullopt);
  EXPECT_EQ(QXUtilities::ConfinedFolder("/c", "./x"), std::nullopt);
  EXPECT_EQ(QXUtilities::ConfinedFolder("/c", "C:x"), std::nullopt);
}

}  // namespace
