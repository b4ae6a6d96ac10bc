/*
 * Exercises the two directions of the bridge and the text form of the sign-in state. Calls towards
 * Java are answered by handlers set per class and method and are kept as records with arguments,
 * result and whether they threw; messages from Java go to components of a named scene object.
 * Handlers and records are static, so the fixture resets them before and after each test.
 */
#include "platform/device/JavaBridge.h"

#include "platform/device/SignInState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Crypto.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace zarn::device;
using namespace zarn::engine;
using ::testing::ElementsAre;

namespace {

// A scene component that takes the messages named "Ping" and records them.
class Receiver : public Component, public JavaMessageReceiver {
public:
  // False tells the bridge that this component does not take the message, which ends in a warning
  // if no other one does.
  bool OnJavaMessage(std::string_view method, const std::string& argument) override {
    if (method != "Ping") return false;
    heard.push_back(argument);
    return true;
  }
  std::vector<std::string> heard;
};

class JavaBridgeTest : public ::testing::Test {
protected:
  void SetUp() override { JavaBridge::Reset(); }
  void TearDown() override { JavaBridge::Reset(); }
  Engine engine;
};

TEST_F(JavaBridgeTest, RecordsEachCallWithItsJavaTypesAndTheHandlersAnswer) {
  JavaBridge::SetHandler("a.B", "sum", [](const std::vector<JavaValue>& args) {
    return JavaValue{JavaResult<std::int32_t>(args[0]) + JavaResult<std::int32_t>(args[1])};
  });
  EXPECT_EQ(JavaResult<std::int32_t>(JavaBridge::CallStatic("a.B", "sum", {std::int32_t{2}, std::int32_t{3}})), 5);
  // Without a handler the answer is an empty JavaValue. The C++ type of each argument picks the
  // Java name in the signature: int64_t becomes long, bool becomes boolean.
  EXPECT_EQ(JavaBridge::CallStatic("a.B", "unanswered", {std::int64_t{7}, 0.5F, true, std::string("x")}), JavaValue{});
  JavaBridge::Call(JavaBridge::CurrentActivity(), "Open", {JavaBridge::CurrentActivity()});

  const auto& calls = JavaBridge::Calls();
  ASSERT_EQ(calls.size(), 3U);
  EXPECT_EQ(calls[0].Signature(), "a.B.sum(int, int)");
  EXPECT_EQ(JavaResult<std::int32_t>(calls[0].result), 5);
  EXPECT_EQ(calls[1].Signature(), "a.B.unanswered(long, float, boolean, String)");
  EXPECT_TRUE(calls[1].isStatic);
  EXPECT_FALSE(calls[2].isStatic);
  // An object argument appears under its class name.
  EXPECT_EQ(calls[2].Signature(), std::string(JavaBridge::kActivityClass) + ".Open(" + std::string(JavaBridge::kActivityClass) + ")");
}

TEST_F(JavaBridgeTest, AJavaExceptionReachesTheCallerAndIsRecorded) {
  JavaBridge::SetHandler("a.B", "fail", [](const std::vector<JavaValue>&) -> JavaValue { throw JavaException("boom"); });
  EXPECT_THROW(JavaBridge::CallStatic("a.B", "fail"), JavaException);
  // The call is kept although it never returned a value.
  ASSERT_EQ(JavaBridge::Calls().size(), 1U);
  EXPECT_TRUE(JavaBridge::Calls()[0].threw);
  // A removed handler answers nothing again.
  JavaBridge::SetHandler("a.B", "fail", nullptr);
  // Would still throw "boom" if the null handler had not replaced the old one.
  EXPECT_NO_THROW(JavaBridge::CallStatic("a.B", "fail"));
}

TEST_F(JavaBridgeTest, AHandlersOwnCallsAreRecordedAfterTheCallThatRanIt) {
  // The record of "outer" is made before its handler runs and gets its result afterwards, when
  // "inner" has already added another record. The result must still land in the first one.
  JavaBridge::SetHandler("a.B", "outer", [](const std::vector<JavaValue>&) {
    JavaBridge::CallStatic("a.B", "inner");
    return JavaValue{true};
  });
  JavaBridge::CallStatic("a.B", "outer");
  ASSERT_EQ(JavaBridge::Calls().size(), 2U);
  EXPECT_EQ(JavaBridge::Calls()[0].method, "outer");
  EXPECT_TRUE(JavaResult<bool>(JavaBridge::Calls()[0].result));
  EXPECT_EQ(JavaBridge::Calls()[1].method, "inner");
}

TEST_F(JavaBridgeTest, MessagesReachTheReceiversOfTheNamedObjectOnly) {
  auto* receiver = SceneObject::Create("Target").AddComponent<Receiver>();
  LogCapture log;
  EXPECT_TRUE(JavaBridge::SendMessage("Target", "Ping", "one"));
  // The object exists but its receiver refuses the method; in the next line the object itself is
  // missing. Each case has its own warning.
  EXPECT_FALSE(JavaBridge::SendMessage("Target", "Unknown", "two"));
  EXPECT_FALSE(JavaBridge::SendMessage("Nobody", "Ping", "three"));
  EXPECT_THAT(receiver->heard, ElementsAre("one"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Target.Unknown: no receiver takes it"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nobody.Ping: no scene object of that name"));
  // Messages that reached nobody are recorded too, marked as not delivered.
  ASSERT_EQ(JavaBridge::Messages().size(), 3U);
  EXPECT_TRUE(JavaBridge::Messages()[0].delivered);
  EXPECT_FALSE(JavaBridge::Messages()[2].delivered);
}

TEST_F(JavaBridgeTest, KeepsTheNewestRecordsOnly) {
  // One call more than the limit, numbered from 0, so the last argument equals kMaxRecords.
  for (std::size_t i = 0; i <= JavaBridge::kMaxRecords; ++i) JavaBridge::CallStatic("a.B", "m", {static_cast<std::int32_t>(i)});
  // Only the upper bound is fixed; how many old records are dropped at a time is left open.
  EXPECT_LE(JavaBridge::Calls().size(), JavaBridge::kMaxRecords);
  EXPECT_EQ(JavaResult<std::int32_t>(JavaBridge::Calls().back().arguments[0]), static_cast<std::int32_t>(JavaBridge::kMaxRecords));
}

TEST(SignInState, EncodesItsFourMembersInOrderAndRefusesOtherTexts) {
  const std::string text = EncodeSignInState({"GUEST", "Android", "app-7", "device-1"});
  const auto decoded = DecodeSignInState(text);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->platform, "GUEST");
  EXPECT_EQ(decoded->environment, "Android");
  EXPECT_EQ(decoded->applicationId, "app-7");
  EXPECT_EQ(decoded->deviceUniqueIdentifier, "device-1");
  // Decoding by hand shows the order of the members and the line breaks, which DecodeSignInState
  // does not reveal.
  const auto bytes = zarn::io::Base64Decode(text);
  ASSERT_TRUE(bytes);
  const std::string json(bytes->begin(), bytes->end());
  std::size_t at = 0;
  for (const char* member : {"\"platform\"", "\"environment\"", "\"application_id\"", "\"device_unique_identifier\""}) {
    const auto found = json.find(member);
    ASSERT_NE(found, std::string::npos) << member;
    // Each name is searched from the start, so one standing before its predecessor gives a smaller
    // position and fails.
    EXPECT_GE(found, at) << member << " out of order in " << json;
    at = found;
  }
  EXPECT_NE(json.find('\n'), std::string::npos) << "not indented: " << json;
  // The last two are valid Base64 and valid JSON, so they must be refused for their content: an
  // object without the members, and an array.
  for (const char* wrong : {"", "not base64!", "e30=" /* {} */, "WzFd" /* [1] */})
    EXPECT_FALSE(DecodeSignInState(wrong)) << wrong;
}

}  // namespace
