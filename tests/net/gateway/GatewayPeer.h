#pragma once
// Fixtures of the gateway tests: the test key, dialogs that record what they
// were asked to show, and the gateway peer (tools/peers/gateway_peer.py) on
// 127.0.0.1 with certificates of a test authority made for the run.
#include "../../platform/io/TestSupport.h"
#include "net/gateway/GatewayDialogs.h"
#include "net/gateway/OvixHttpRequest.h"
#include "net/gateway/SecurityAgent.h"
#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"
#include "platform/io/HttpClient.h"
#include "platform/io/Json.h"
#include "shell/DoOnMainThread.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zarn::net::testing {

using zarn::io::Json;

inline constexpr const char* kTestKey = "0123456789abcdef";

// Records each thing shown as one line; keeps the dialogs so a test can press
// their buttons.
class RecordingDialogs final : public ZarnGamePlay::GatewayDialogs {
public:
  void ShowPanelLoadingCircle(bool isRequest) override { shown.push_back(isRequest ? "circle (request)" : "circle"); }
  void HidePanelLoadingCircle() override { shown.push_back("circle hidden"); }
  void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) override {
    shown.push_back(fmt::format("dialog {}\"{}\" [{}|{}]{}", dialog.key.empty() ? "" : dialog.key + ": ", dialog.message,
                                dialog.confirmLabel, dialog.cancelLabel, dialog.oneButton ? " one button" : ""));
    dialogs.push_back(std::move(dialog));
  }
  void ShowTipPanel(const std::string& name, const std::vector<Json>& param) override {
    shown.push_back(fmt::format("tip {} {}", name, zarn::io::DumpJson(Json(param))));
  }
  void ShowStopServicePanel(const std::string& info) override { shown.push_back("stop service \"" + info + "\""); }
  void ShowSwitchNetworkPanel(int mode) override { shown.push_back(fmt::format("switch network {}", mode)); }

  std::vector<std::string> shown;
  std::vector<ZarnGamePlay::ConfirmDialog> dialogs;
};

// What one request's callback received.
struct Answer {
  int calls = 0;
  bool ok = false;
  Json data;
  ZarnGamePlay::HttpCallback Callback() {
    return [this](bool success, const Json& value) {
      ++calls;
      ok = success;
      data = value;
    };
  }
};

// Localised texts of the tests: the key in angle brackets, none for the keys
// that a test needs missing.
inline std::string Localise(std::string_view key) {
  if (key == "request_error_78") return "";
  return "<" + std::string(key) + ">";
}

class GatewayPeerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    setenv("no_proxy", "127.0.0.1", 1);  // never route the tests elsewhere
    folder_ = new io::testing::TempFolder;
    std::string make = "sh '" + io::testing::PeersDir() + "/make_test_certs.sh' '" + folder_->Path().string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    io::testing::WriteText(*folder_ / "gateway.key", kTestKey);
    peer_ = new io::testing::PeerProcess({"python3", io::testing::PeersDir() + "/gateway_peer.py", "--cert",
                                          (*folder_ / "server.pem").string(), "--key",
                                          (*folder_ / "server.key").string(), "--gateway-key-file",
                                          (*folder_ / "gateway.key").string()});
    ASSERT_GT(peer_->Port(), 0);
  }
  static void TearDownTestSuite() {
    ZarnGamePlay::OvixHttpRequest::Shutdown();
    delete peer_;  // stops the peer by its process id
    delete folder_;
    peer_ = nullptr;
    folder_ = nullptr;
  }

  void SetUp() override {
    ZarnSecurity::SecurityAgent::Initialize(kTestKey);
    ZarnDaemon::DoOnMainThread::ClearThread();
    dialogs_ = std::make_shared<RecordingDialogs>();
    Install(TrustedSetup());
    SetMode(R"({"mode":"normal"})");
  }
  void TearDown() override {
    ZarnGamePlay::OvixHttpRequest::Shutdown();
    ZarnDaemon::DoOnMainThread::ClearThread();
  }

  static std::string Url(const std::string& path) { return fmt::format("https://127.0.0.1:{}/{}", peer_->Port(), path); }
  static io::HttpSettings Trusting() { return {io::testing::ReadText(*folder_ / "ca.pem")}; }

  ZarnGamePlay::OvixHttpRequestSetup TrustedSetup() {
    ZarnGamePlay::OvixHttpRequestSetup setup;
    setup.httpUrl = [] { return Url(""); };
    setup.accountUrl = [] { return Url("account/"); };
    setup.dialogs = dialogs_;
    setup.localise = &Localise;
    setup.setSwitchedNetworkId = [this](int id) { routeIds_.push_back(id); };
    setup.http = Trusting();
    setup.connectTimeout = std::chrono::seconds(5);
    setup.totalTimeout = std::chrono::seconds(3);
    setup.uploadStageTimeout = std::chrono::seconds(3);
    return setup;
  }
  static void Install(ZarnGamePlay::OvixHttpRequestSetup setup) { ZarnGamePlay::OvixHttpRequest::Setup(std::move(setup)); }

  // Switches the peer's answers (see gateway_peer.py).
  static void SetMode(const std::string& mode) {
    io::HttpRequest request;
    request.url = Url("_peer/mode");
    request.method = io::HttpMethod::Post;
    request.body = mode;
    auto result = io::HttpClient::Fetch(request, Trusting());
    ASSERT_TRUE(result.ok) << result.error;
  }
  // The peer's record of the last gateway request.
  static Json LastRequest() {
    io::HttpRequest request;
    request.url = Url("_peer/last");
    auto result = io::HttpClient::Fetch(request, Trusting());
    EXPECT_TRUE(result.ok) << result.error;
    return io::ParseJson(io::AsText(result.body)).value_or(Json());
  }
  static int PeerCount() { return LastRequest().value("count", -1); }

  // Runs the main-thread queue until done() holds; false when the time is up.
  // The default only ends a wait that fails, so it leaves a busy machine room.
  static bool RunMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ZarnDaemon::DoOnMainThread::RunQueuedActions();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    return true;
  }
  // Runs the queue until something hides the circle (every attempt ends so).
  bool RunUntilHidden(std::size_t hides = 1) {
    return RunMainUntil([&] {
      return static_cast<std::size_t>(std::count(dialogs_->shown.begin(), dialogs_->shown.end(), "circle hidden")) >= hides;
    });
  }

  static inline io::testing::TempFolder* folder_ = nullptr;
  static inline io::testing::PeerProcess* peer_ = nullptr;
  std::shared_ptr<RecordingDialogs> dialogs_;
  std::vector<int> routeIds_;
  engine::LogCapture log_;
};

}  // namespace zarn::net::testing
