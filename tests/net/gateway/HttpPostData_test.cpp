/*
 * Checks how a file upload is built, sent and offered again. The MultipartBody tests run without a
 * server: they compare the built bytes with a body joined by Concat, or look for the reason in the
 * error text of refused input. The UploadTest cases write a file in SetUp, send it with
 * HttpPostData and wait with RunMainUntil until the callback has run or a dialog has come. They
 * then compare what the peer received, what the dialogs recorded and what was logged. An Answer
 * keeps counting across retries, so later counts build on earlier ones.
 */
#include "GatewayPeer.h"

#include <regex>

using namespace zarn::net::testing;
using ZarnGamePlay::FormFields;
using ZarnGamePlay::OvixHttpRequest;
using zarn::io::Bytes;
using zarn::io::Json;
using namespace std::chrono_literals;

namespace {

// 7 and 256 share no factor, so 256 steps in a row give each byte value once: i = 38 gives 266 %
// 256 = 10 (LF) and i = 75 gives 525 % 256 = 13 (CR). A body cut at a NUL or with changed line
// ends can't match.
Bytes FileBytes() {
  Bytes bytes;
  for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 % 256));  // CR, LF, NUL included
  return bytes;
}

// Joins the texts and puts the file in front of the text whose index is fileAfter: 1 means after
// the first text, 0 before all of them. An index at or beyond the number of texts leaves the file
// out without an error.
Bytes Concat(std::initializer_list<std::string_view> texts, const Bytes& file, std::size_t fileAfter) {
  Bytes out;
  std::size_t i = 0;
  for (auto text : texts) {
    if (i++ == fileAfter) out.insert(out.end(), file.begin(), file.end());
    out.insert(out.end(), text.begin(), text.end());
  }
  return out;
}

struct UploadTest : GatewayPeerTest {
  void SetUp() override {
    GatewayPeerTest::SetUp();
    const Bytes file = FileBytes();
    // The string is made from an iterator pair because the file's very first byte is a NUL, where
    // a C string would end.
    zarn::io::testing::WriteText(dir_ / "shots" / "avatar.png", std::string(file.begin(), file.end()));
  }
  std::string FilePath() const { return (dir_ / "shots" / "avatar.png").string(); }
  zarn::io::testing::TempFolder dir_;
};

}  // namespace

TEST(MultipartBody, HeaderFileFieldsAndEndInTheirOrderWithTheFileBaseName) {
  zarn::io::testing::TempFolder dir;
  const auto file = FileBytes();
  zarn::io::testing::WriteText(dir / "sub" / "photo.jpg", std::string(file.begin(), file.end()));
  const std::string path = (dir / "sub" / "photo.jpg").string();
  // Fifteen hyphens belong to the boundary itself. A delimiter line puts two more in front, hence
  // the seventeen in the expected texts.
  const std::string b = "---------------8dc0a1b2c3d4e5f";
  std::string error;

  auto withFields = OvixHttpRequest::MultipartBody(b, "upfile", path, {{"uid", "42"}, {"kind", "avatar image"}}, error);
  ASSERT_TRUE(withFields) << error;
  // A field part brings a CRLF at both ends: the first field's leading CRLF ends the file's bytes,
  // two fields in a row have an empty line between them, and the closing boundary follows the last
  // field's CRLF directly.
  EXPECT_EQ(*withFields,
            Concat({"-----------------8dc0a1b2c3d4e5f\r\n"
                    "Content-Disposition: form-data; name=\"upfile\"; filename=\"photo.jpg\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\n",
                    "\r\n-----------------8dc0a1b2c3d4e5f\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n42\r\n",
                    "\r\n-----------------8dc0a1b2c3d4e5f\r\nContent-Disposition: form-data; name=\"kind\"\r\n\r\navatar image\r\n",
                    "-----------------8dc0a1b2c3d4e5f--\r\n"},
                   file, 1));

  // Without fields the file's bytes run straight into the closing boundary.
  auto bare = OvixHttpRequest::MultipartBody(b, "upfile", path, {}, error);
  ASSERT_TRUE(bare) << error;
  EXPECT_EQ(*bare, Concat({"-----------------8dc0a1b2c3d4e5f\r\n"
                           "Content-Disposition: form-data; name=\"upfile\"; filename=\"photo.jpg\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n",
                           "-----------------8dc0a1b2c3d4e5f--\r\n"},
                          file, 1));
}

TEST(MultipartBody, LineBreaksAndQuotesInNamesOrValuesAndUnreadableFilesAreRefused) {
  zarn::io::testing::TempFolder dir;
  zarn::io::testing::WriteText(dir / "ok.bin", "x");
  // These two files exist, so their refusal has to come from the name, which goes between quotes
  // in the part's header.
  zarn::io::testing::WriteText(dir / "bad\"name.bin", "x");
  zarn::io::testing::WriteText(dir / "bad\nname.bin", "x");
  const std::string ok = (dir / "ok.bin").string();
  struct Case {
    std::string key, path;
    FormFields fields;
    std::string why;
  } cases[] = {
      {"up\"file", ok, {}, "line break or a double quote"},
      {"up\r\nfile", ok, {}, "line break or a double quote"},
      {"upfile", (dir / "bad\"name.bin").string(), {}, "line break or a double quote"},
      {"upfile", (dir / "bad\nname.bin").string(), {}, "line break or a double quote"},
      {"upfile", ok, {{"a\rb", "1"}}, "line break or a double quote"},
      {"upfile", ok, {{"uid", "1\r\n--injected"}}, "form field \"uid\""},
      {"upfile", ok, {{"uid", "say \"hi\""}}, "form field \"uid\""},
      {"upfile", (dir / "missing.bin").string(), {}, "missing.bin"},
      {"upfile", dir.Path().string() + "/", {}, "names no file"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(OvixHttpRequest::MultipartBody("---------------1", c.key, c.path, c.fields, error)) << c.key << c.path;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST(MultipartBody, TheBoundaryIsFifteenHyphensAndTheTicksInHexadecimal) {
  const std::string boundary = OvixHttpRequest::MultipartBoundary();
  ASSERT_TRUE(std::regex_match(boundary, std::regex("-{15}[0-9a-f]{15,16}"))) << boundary;
  // Ticks since 0001-01-01: 2020-01-01 is 0x8d78e4d8b7c0000 of them, 2040-01-01 0x8edfa98cf13c000.
  const auto ticks = std::stoull(boundary.substr(15), nullptr, 16);
  EXPECT_GT(ticks, 0x8d78e4d8b7c0000ull);
  EXPECT_LT(ticks, 0x8edfa98cf13c000ull);
}

TEST_F(UploadTest, ThePeerReceivesTheMultipartBytesExactlyAndTheReplyIsChecked) {
  Answer answer;
  OvixHttpRequest::HttpPostData("api/upload_avatar", "upfile", FilePath(), {{"uid", "42"}, {"zone", "3"}},
                                answer.Callback(), 1);
  ASSERT_TRUE(RunMainUntil([&] { return answer.calls > 0; }));
  const Json last = LastRequest();
  EXPECT_EQ(last["path"], "/api/upload_avatar");
  const std::string contentType = last["content_type"];
  ASSERT_EQ(contentType.rfind("multipart/form-data; boundary=", 0), 0u) << contentType;
  // The boundary changes with the clock, so the expected body is built from the one in the header.
  const std::string boundary = contentType.substr(std::string("multipart/form-data; boundary=").size());
  const std::string d = "--" + boundary;
  // The texts made with d are temporaries that Concat sees through string_view. They live until
  // the end of this statement, so the list can't be kept for later use.
  const Bytes expected =
      Concat({d + "\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"avatar.png\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n",
              "\r\n" + d + "\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n42\r\n",
              "\r\n" + d + "\r\nContent-Disposition: form-data; name=\"zone\"\r\n\r\n3\r\n", d + "--\r\n"},
             FileBytes(), 1);
  EXPECT_EQ(*zarn::io::Base64Decode(last["body_b64"].get<std::string>()), expected);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.data, Json::parse(fmt::format(R"({{"bytes":{}}})", expected.size())));
  EXPECT_EQ(dialogs_->shown, (std::vector<std::string>{"circle (request)", "circle hidden"}));
  EXPECT_TRUE(log_.Contains(FilePath()));
}

TEST_F(UploadTest, AnErrorCodeOrAFailedStageOffersTheUploadAgain) {
  // An error code's retry sends the upload again, not an empty enciphered body.
  SetMode(R"({"mode":"code","code":77,"data":"busy","times":1})");
  Answer answer;
  OvixHttpRequest::HttpPostData("api/upload", "upfile", FilePath(), {}, answer.Callback(), 1);
  ASSERT_TRUE(RunMainUntil([&] { return !dialogs_->dialogs.empty() && answer.calls == 1; }));
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.data, "busy");
  // With times at 1 the peer misbehaves for one request, so this resend gets a normal answer.
  dialogs_->dialogs[0].confirm();
  ASSERT_TRUE(RunMainUntil([&] { return answer.calls == 2; }));
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(LastRequest()["content_type"].get<std::string>().rfind("multipart/form-data", 0), 0u);

  // A server that stops answering fails the stage after its wait.
  dialogs_->shown.clear();
  dialogs_->dialogs.clear();
  auto quick = TrustedSetup();
  quick.uploadStageTimeout = 500ms;
  Install(quick);
  SetMode(R"({"mode":"stall","times":1})");
  const auto started = std::chrono::steady_clock::now();
  OvixHttpRequest::HttpPostData("api/upload", "upfile", FilePath(), {}, answer.Callback(), 1);
  ASSERT_TRUE(RunMainUntil([&] { return !dialogs_->dialogs.empty(); }, 40s));
  // A real timer: at least its wait, and the outcome; no upper bound, since a busy machine may be slow.
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 500ms);
  // Still the two calls from before: a failed stage shows its dialog and leaves the callback alone
  // until a retry gets a reply.
  EXPECT_EQ(answer.calls, 2);
  EXPECT_EQ(dialogs_->shown, (std::vector<std::string>{"circle (request)", "circle hidden",
                                                       "dialog ui_reconnect_network: \"<ui_reconnect_network>\" [<ui_button_retry>|] one button"}));
  const int before = PeerCount();
  dialogs_->dialogs[0].confirm();
  ASSERT_TRUE(RunMainUntil([&] { return answer.calls == 3; }));
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(PeerCount(), before + 1);
}

TEST_F(UploadTest, ARefusedUploadEndsAtOnceWithoutSendingAnything) {
  const int before = PeerCount();
  Answer answer;
  // A line break in a field value is refused, as in the MultipartBody tests. The callback still
  // runs, with false and null, and unlike a failed stage no retry dialog appears.
  OvixHttpRequest::HttpPostData("api/upload", "upfile", FilePath(), {{"note", "two\r\nlines"}}, answer.Callback(), 1);
  ASSERT_TRUE(RunMainUntil([&] { return answer.calls > 0; }));
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.data.is_null());
  EXPECT_EQ(dialogs_->shown, (std::vector<std::string>{"circle (request)", "circle hidden"}));
  EXPECT_EQ(PeerCount(), before);
  EXPECT_TRUE(log_.Contains(zarn::engine::LogLevel::Error, "upload to \"api/upload\" not sent"));
}
