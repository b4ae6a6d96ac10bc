#include "GatewayPeer.h"
#include "net/gateway/GatewayBindings.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

using namespace zarn::net::testing;
using zarn::io::Json;

namespace {

struct GatewayBindingsTest : GatewayPeerTest {
  GatewayBindingsTest() { RegisterGatewayBindings(state.L()); }
  void Run(const std::string& code) { ASSERT_TRUE(state.Run(code, "test")); }
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  bool IsTrue(const char* expression) {
    Run(std::string("result = (") + expression + ") == true");
    return Global<bool>("result");
  }
  zarn::script::State state;
};

}  // namespace

TEST_F(GatewayBindingsTest, ScriptsUseTheCipher) {
  Run(R"(
    local agent = ZarnSecurity.SecurityAgent
    empty = agent.EncryptString("")
    back = agent.DecodeString("KVlB8A+JFgwYZm95j6mVnxaqIytU+hl2kVu+pkP4bXA=")
    bad = agent.DecodeString("not base64") == nil
  )");
  EXPECT_EQ(Global<std::string>("empty"), "E2MCeU7PYsmRfZI1Bkicuw==");
  EXPECT_EQ(Global<std::string>("back"), R"({"code":200,"data":{}})");
  EXPECT_TRUE(Global<bool>("bad"));
  EXPECT_TRUE(IsTrue("ZarnGamePlay.OvixHttpRequest.DefaultTimeout == 30000 and ZarnGamePlay.OvixHttpRequest.BUFFER_SIZE == 1024"));
}

TEST_F(GatewayBindingsTest, ScriptsSendRequestsAndHearTheReplyOnTheMainThread) {
  Run(R"(
    local http = ZarnGamePlay.OvixHttpRequest
    http.CreateHttpRequest("api/x", '{"uid":7,"name":"kim"}', function(ok, data) first = { ok = ok, uid = data.uid } end, 1, false)
    http.HttpRequest("api/y", '{"n":2}', function(ok, data) second = { ok = ok, n = data.n } end, 2)
    http.CreateHttpRequest("api/z", '{}', nil, 1, false)
    base = http.BaseAddress(2)
  )");
  ASSERT_TRUE(RunMainUntil([&] { return IsTrue("first ~= nil and second ~= nil"); }));
  EXPECT_TRUE(IsTrue("first.ok and first.uid == 7"));
  EXPECT_TRUE(IsTrue("second.ok and second.n == 2"));
  EXPECT_EQ(Global<std::string>("base"), Url("account/"));
  EXPECT_EQ(std::count(dialogs_->shown.begin(), dialogs_->shown.end(), "circle (request)"), 1);
  EXPECT_TRUE(IsTrue("ZarnGamePlay.OvixHttpRequest.CheckHttpCallBackState({ code = 200, data = {} })"));
}

TEST_F(GatewayBindingsTest, ScriptsUploadWithFieldsInTheOrderTheyChoose) {
  zarn::io::testing::TempFolder dir;
  zarn::io::testing::WriteText(dir / "a.txt", "abc");
  zarn::script::Stack<std::string>::Push(state.L(), (dir / "a.txt").string());
  lua_setglobal(state.L(), "path");
  struct Case {
    std::string fields;
    std::vector<std::string> names;  // in the order sent
  } cases[] = {
      {"{ zone = '3', uid = '42' }", {"uid", "zone"}},
      {"{ { 'zone', '3' }, { 'uid', '42' } }", {"zone", "uid"}},
  };
  for (const auto& c : cases) {
    Run("done = nil; ZarnGamePlay.OvixHttpRequest.HttpPostData('api/up', 'upfile', path, " + c.fields +
        ", function(ok) done = ok end, 1)");
    ASSERT_TRUE(RunMainUntil([&] { return IsTrue("done ~= nil"); })) << c.fields;
    EXPECT_TRUE(IsTrue("done"));
    const auto body = *zarn::io::Base64Decode(LastRequest()["body_b64"].get<std::string>());
    const std::string text(body.begin(), body.end());
    const auto first = text.find("name=\"" + c.names[0] + "\"");
    const auto second = text.find("name=\"" + c.names[1] + "\"");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second) << c.fields;
  }
  Run(R"(
    refused = nil
    ZarnGamePlay.OvixHttpRequest.HttpPostData('api/up', 'upfile', path, { note = 'a\r\nb' }, function(ok, data) refused = { ok = ok, data = data } end, 1)
    ok, err = pcall(ZarnGamePlay.OvixHttpRequest.HttpPostData, 'api/up', 'upfile', path, { n = 5 }, nil, 1)
  )");
  ASSERT_TRUE(RunMainUntil([&] { return IsTrue("refused ~= nil"); }));
  EXPECT_TRUE(IsTrue("refused.ok == false and refused.data == nil"));
  EXPECT_FALSE(Global<bool>("ok"));
  EXPECT_NE(Global<std::string>("err").find("form field values must be texts"), std::string::npos);
}
