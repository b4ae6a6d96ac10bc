#pragma once
// Fixtures of the channel tests: an engine, the channel layer, the device's
// stand-ins and the Java bridge's record back to their defaults around every
// test, the Java calls described as "Class.method(type value, ...)" with the
// class's last name only, and the publisher's identity service
// (tools/peers/identity_peer.py) on 127.0.0.1 with certificates of a test
// authority made for the run.
#include "../platform/io/TestSupport.h"

#include "channel/ChannelKorea.h"
#include "channel/ChannelManager.h"
#include "channel/TRONDALE.h"
#include "config/ClientBuildingConfigs.h"
#include "platform/device/AttributionSdk.h"
#include "platform/device/CommunityWidget.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/JavaBridge.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogRedaction.h"
#include "platform/device/SignInState.h"
#include "platform/io/HttpClient.h"
#include "platform/io/Json.h"
#include "platform/ui/DialogRecorder.h"
#include "shell/DoOnMainThread.h"
#include "shell/SeamRegistry.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zarn::channel::testing {

using zarn::device::JavaBridge;
using zarn::device::JavaCall;
using zarn::device::JavaValue;

inline std::string ValueText(const JavaValue& value) {
  struct Text {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return fmt::format("{}", f); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const zarn::device::JavaObject&) const { return "activity"; }
  };
  return std::visit(Text{}, value);
}

// "MainActivity.init(String \"zarn-kr-7401\")"; an object argument as its type
// and "activity".
inline std::string Describe(const JavaCall& call) {
  const auto dot = call.className.rfind('.');
  std::string out = call.className.substr(dot == std::string::npos ? 0 : dot + 1) + "." + call.method + "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    if (i > 0) out += ", ";
    const std::string type = zarn::device::JavaTypeName(call.arguments[i]);
    const auto typeDot = type.rfind('.');
    out += type.substr(typeDot == std::string::npos ? 0 : typeDot + 1) + " " + ValueText(call.arguments[i]);
  }
  return out + ")";
}

// The calls recorded since the index, described.
inline std::vector<std::string> CallsSince(std::size_t first = 0) {
  std::vector<std::string> out;
  const auto& calls = JavaBridge::Calls();
  for (std::size_t i = first; i < calls.size(); ++i) out.push_back(Describe(calls[i]));
  return out;
}

class ChannelTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedChannel_ = ClientBuildingConfigs::GameChannel;
    engine::EngineConfig config;
    config.application.persistentDataPath = persistent_.Path().string();
    engine_ = std::make_unique<engine::Engine>(config);
    ResetChannel();
  }
  void TearDown() override {
    ResetChannel();
    engine_.reset();
    ClientBuildingConfigs::GameChannel = savedChannel_;
  }

  static void ResetChannel() {
    PellumarChannel::ChannelManager::Reset();
    PellumarChannel::TRONDALE::serverMode = false;
    PellumarChannel::TRONDALE::testMode = false;
    JavaBridge::Reset();
    device::AttributionSdk::Reset();
    device::CommunityWidget::Reset();
    device::DeviceInfo::Reset();
    ui::DialogRecorder::Reset();
    ZarnDaemon::DoOnMainThread::ClearThread();
  }

  // One frame: the engine, then what the background threads handed over.
  void Frame(double dt = 1.0 / 60.0) {
    engine_->Frame(dt);
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
  }
  // Frames until done() holds; false when the (real) time is up.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  io::testing::TempFolder persistent_;
  std::unique_ptr<engine::Engine> engine_;
  std::string savedChannel_;
};

// The identity service peer, shared by a suite.
class IdentityPeer {
public:
  IdentityPeer() {
    setenv("no_proxy", "127.0.0.1", 1);  // never route the tests elsewhere
    const std::string make = "sh '" + io::testing::PeersDir() + "/make_test_certs.sh' '" + folder_.Path().string() + "'";
    if (std::system(make.c_str()) != 0) return;
    io::testing::WriteText(folder_ / "identity.key", "test-identity-key-0123456789");
    process_ = std::make_unique<io::testing::PeerProcess>(std::vector<std::string>{
        "python3", io::testing::PeersDir() + "/identity_peer.py", "--cert", (folder_ / "server.pem").string(), "--key",
        (folder_ / "server.key").string(), "--identity-key-file", (folder_ / "identity.key").string(), "--login-path",
        std::string(PellumarChannel::ChannelKorea::GameLoginPath())});
  }
  [[nodiscard]] int Port() const { return process_ ? process_->Port() : -1; }
  [[nodiscard]] std::string Url() const { return fmt::format("https://127.0.0.1:{}", Port()); }
  [[nodiscard]] io::HttpSettings Trusting() const { return {io::testing::ReadText(folder_ / "ca.pem")}; }

  // Switches the peer's answers to the sign-in check (see identity_peer.py).
  void SetMode(const std::string& mode) const {
    io::HttpRequest request;
    request.url = Url() + "/_peer/mode";
    request.method = io::HttpMethod::Post;
    request.body = mode;
    const auto result = io::HttpClient::Fetch(request, Trusting());
    EXPECT_TRUE(result.ok) << result.error;
  }
  // Every request the peer received.
  [[nodiscard]] io::Json Requests() const {
    io::HttpRequest request;
    request.url = Url() + "/_peer/last";
    const auto result = io::HttpClient::Fetch(request, Trusting());
    EXPECT_TRUE(result.ok) << result.error;
    const auto parsed = io::ParseJson(io::AsText(result.body));
    return parsed ? (*parsed)["requests"] : io::Json::array();
  }

private:
  io::testing::TempFolder folder_;
  std::unique_ptr<io::testing::PeerProcess> process_;
};

}  // namespace zarn::channel::testing
