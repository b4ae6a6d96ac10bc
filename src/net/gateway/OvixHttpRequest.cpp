/*
 * Sends requests to the gateway by HTTP POST, reads the enciphered replies and turns failures into
 * dialogs. CreateHttpRequest and HttpPostData each put what an attempt needs into a shared
 * RequestState, which travels through OnReply and HandleReply to the caller's callback or to a
 * retry dialog that starts again from it. Replies are handled on the client's worker thread, and
 * dialogs and callbacks are queued to the main thread from there. The set-up and the client live
 * in one process-wide Gateway; Setup belongs before the first request, otherwise defaults with
 * empty addresses are used.
 */
#include "net/gateway/OvixHttpRequest.h"

#include "config/DescriptionFormatter.h"
#include "net/gateway/SecurityAgent.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/JsonLoose.h"
#include "platform/ui/DialogRecorder.h"
#include "shell/DiskManager.h"
#include "shell/DoOnMainThread.h"

#include <fmt/core.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace ZarnGamePlay {
namespace {

using zarn::engine::Log;
using zarn::io::Json;
namespace io = zarn::io;

struct Gateway {
  OvixHttpRequestSetup setup;
  std::unique_ptr<io::HttpClient> client;
};

Gateway& TheGateway() {
  static Gateway gateway;
  return gateway;
}

// Fills only the gaps. Afterwards dialogs is set, and Services takes that one member as the sign
// that the rest is filled too.
void Complete(OvixHttpRequestSetup& setup) {
  if (!setup.httpUrl) setup.httpUrl = [] { return std::string(); };
  if (!setup.accountUrl) setup.accountUrl = [] { return std::string(); };
  if (!setup.dialogs) setup.dialogs = std::make_shared<LoggedGatewayDialogs>();
  if (!setup.localise)
    setup.localise = [](std::string_view key) { return DescriptionFormatter::Instance().DescFormat(key); };
  if (!setup.setSwitchedNetworkId) setup.setSwitchedNetworkId = &DiskManager::SetSwitchedNetworkId;
}

// The set-up as the main thread uses it; filled with the defaults on first use.
OvixHttpRequestSetup& Services() {
  auto& setup = TheGateway().setup;
  if (!setup.dialogs) Complete(setup);
  return setup;
}

// The client is given Services().http once, when it is built, so a new set-up reaches it only
// because Setup drops the old client.
io::HttpClient& Client() {
  auto& gateway = TheGateway();
  // Results arrive on the adaptor's worker thread, where the reply is
  // deciphered and checked; what follows is queued to the main thread.
  if (!gateway.client)
    gateway.client = std::make_unique<io::HttpClient>([](std::function<void()> run) { run(); }, Services().http);
  return *gateway.client;
}

void OnMain(std::function<void()> action) { ZarnDaemon::DoOnMainThread::EnqueueToMainThread(std::move(action)); }

// The text form of a reply's "data" as the player is shown it.
std::string DataText(const Json& data) {
  if (auto text = io::JsonAs<std::string>(data)) return *text;
  return data.is_null() ? std::string() : io::DumpJson(data);
}

// Starts a new attempt from the kept inputs: a plain request is enciphered again, and an upload
// reads its file again and so sends what the file holds by then. The circle is shown even if the
// first attempt went without it. The callback is copied, so a further retry still has it.
void Resend(const RequestState& state) {
  if (state.isUpload)
    OvixHttpRequest::HttpPostData(state.Route, state.fileKeyName, state.filePath, state.stringDict, state.Callback,
                                  state.URLType);
  else
    OvixHttpRequest::CreateHttpRequest(state.Route, state.RequestInfoUnEncrytion, state.Callback, state.URLType, true);
}

// The retry dialog of a failed attempt; its button repeats the attempt (the
// same enciphered request, or the same upload).
void QueueRetryDialog(const std::shared_ptr<RequestState>& state) {
  OnMain([state] {
    // Services is called when the action runs, so the dialog uses the set-up of that moment. The
    // button's copy of state keeps the attempt's inputs alive for as long as the dialog holds it.
    auto& services = Services();
    services.dialogs->HidePanelLoadingCircle();
    services.dialogs->ShowConfirCancelPanel({services.localise("ui_reconnect_network"), [state] { Resend(*state); },
                                             nullptr, services.localise("ui_button_retry"), "", true,
                                             "ui_reconnect_network"});
  });
}

void QueueCallback(const std::shared_ptr<RequestState>& state, bool ok, Json data) {
  OnMain([state, ok, data = std::move(data)] {
    // The circle goes first: a callback that starts another request shows it anew, and hiding it
    // afterwards would take that one away.
    Services().dialogs->HidePanelLoadingCircle();
    if (state->Callback) state->Callback(ok, data);
  });
}

// The deciphered envelope of a reply text, or nothing (logged) when the reply
// is too short, not Base64, does not decipher, is not JSON or has no integer
// "code".
std::optional<Json> ReadEnvelope(const RequestState& state) {
  const std::string& text = state.requestData;
  if (text.size() <= 1) {
    Log::Error("gateway reply to \"{}\" has {} characters: no envelope", state.Route, text.size());
    return std::nullopt;
  }
  auto plain = ZarnSecurity::SecurityAgent::DecodeString(text);
  if (!plain) {
    Log::Error("gateway reply to \"{}\" cannot be deciphered", state.Route);
    return std::nullopt;
  }
  // The parser's message quotes the text near the fault, which may be a
  // token; only the fact is logged.
  auto envelope = io::ParseJson(*plain);
  if (!envelope) {
    Log::Error("gateway reply to \"{}\" is not JSON", state.Route);
    return std::nullopt;
  }
  if (!io::JsonMemberLooseAs<int>(*envelope, "code")) {
    Log::Error("gateway reply to \"{}\" has no integer \"code\"", state.Route);
    return std::nullopt;
  }
  return envelope;
}

void HandleReply(const std::shared_ptr<RequestState>& state, io::HttpResult result) {
  Log::Message("RespCallback");
  if (!result.ok) {
    Log::Error("gateway request \"{}\" failed: {}", state->Route, result.error);
    // No callback here: the caller hears nothing of a failed transfer until a repeated attempt
    // calls back.
    QueueRetryDialog(state);
    return;
  }
  state->requestData.assign(io::AsText(result.body));
  auto envelope = ReadEnvelope(*state);
  if (!envelope) {
    // Here the caller is told of the failure and the player is also offered a repeat, so the
    // callback may run again for the same call.
    QueueCallback(state, false, nullptr);
    QueueRetryDialog(state);
    return;
  }
  const bool ok = OvixHttpRequest::CheckHttpCallBackState(*envelope, state);
  const Json* data = io::JsonMember(*envelope, "data");
  QueueCallback(state, ok, data ? *data : Json());
}

// Runs on the adaptor's worker thread; nothing may escape it. The state holds
// the caller's callback, which may be a script function that only the main
// thread may release, so the worker's reference is handed to the main thread
// too instead of being dropped here.
void OnReply(std::shared_ptr<RequestState> state, io::HttpResult result) {
  try {
    HandleReply(state, std::move(result));
  } catch (const std::exception& e) {
    Log::Error("gateway reply to \"{}\" could not be handled: {}", state->Route, e.what());
    QueueCallback(state, false, nullptr);
    QueueRetryDialog(state);
  }
  OnMain([last = std::move(state)] {});
}

// The adaptor's completion of one attempt.
io::HttpClient::Callback Completion(std::shared_ptr<RequestState> state) {
  // The closure is mutable so that the state can be moved out, which leaves the worker no
  // reference inside it. It also means that one completion serves one call.
  return [state = std::move(state)](io::HttpResult result) mutable { OnReply(std::move(state), std::move(result)); };
}

// Names go between double quotes on a header line, where a quote would end the name and a line
// break would end the line.
bool HasBreakOrQuote(std::string_view text) { return text.find_first_of("\r\n\"") != std::string_view::npos; }

void Append(io::Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

void OvixHttpRequest::Setup(OvixHttpRequestSetup setup) {
  auto& gateway = TheGateway();
  gateway.client.reset();
  Complete(setup);
  gateway.setup = std::move(setup);
}

// The set-up stays, so a later send builds a client again.
void OvixHttpRequest::Shutdown() { TheGateway().client.reset(); }

std::string OvixHttpRequest::BaseAddress(int urlType) {
  auto& services = Services();
  // Type 2 gives the account address; other values, 0 or 7 as much as 1, give the http address.
  // The functions are asked on each call, so a retry goes to whatever address they return then.
  return urlType == 2 ? services.accountUrl() : services.httpUrl();
}

void OvixHttpRequest::CreateHttpRequest(const std::string& route, const std::string& requestInfo, HttpCallback action,
                                        int URLType, bool needShowLoadingCircle) {
  auto& services = Services();
  auto state = std::make_shared<RequestState>();
  state->RequestInfoUnEncrytion = requestInfo;
  state->Route = route;
  state->URLType = URLType;
  state->Callback = std::move(action);
  auto body = ZarnSecurity::SecurityAgent::EncryptString(requestInfo);
  if (needShowLoadingCircle) services.dialogs->ShowPanelLoadingCircle(true);
  if (!body) {
    Log::Error("gateway request \"{}\" not sent: its body could not be enciphered", route);
    ShowRequestErrorPanel(state);
    return;
  }
  state->RequestInfo = std::move(*body);

  io::HttpRequest request;
  // Nothing is put between the two parts, so any slash must come from the address or the route.
  request.url = BaseAddress(URLType) + route;
  request.method = io::HttpMethod::Post;
  request.headers = {{"Content-Type", "text/plain"}};
  request.body = state->RequestInfo;
  request.connectTimeout = services.connectTimeout;
  request.totalTimeout = services.totalTimeout;
  Client().Send(std::move(request), Completion(state));
}

void OvixHttpRequest::HttpPostData(const std::string& route, const std::string& fileKeyName,
                                   const std::string& filePath, const FormFields& stringDict, HttpCallback action,
                                   int URLType) {
  auto& services = Services();
  services.dialogs->ShowPanelLoadingCircle(true);
  Log::Message("{}", filePath);
  auto state = std::make_shared<RequestState>();
  state->Route = route;
  state->URLType = URLType;
  state->Callback = std::move(action);
  state->fileKeyName = fileKeyName;
  state->filePath = filePath;
  state->stringDict = stringDict;
  state->isUpload = true;

  const std::string boundary = MultipartBoundary();
  std::string error;
  auto body = MultipartBody(boundary, fileKeyName, filePath, stringDict, error);
  if (!body) {
    Log::Error("upload to \"{}\" not sent: {}", route, error);
    // A body that cannot be built ends the attempt: the callback gets false and null, the circle
    // is hidden, and no retry dialog follows.
    QueueCallback(state, false, nullptr);
    return;
  }
  state->MemStream = std::move(*body);

  io::HttpRequest request;
  request.url = BaseAddress(URLType) + route;
  request.method = io::HttpMethod::Post;
  request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
  request.body.assign(io::AsText(state->MemStream));
  request.connectTimeout = services.uploadStageTimeout;
  request.readTimeout = services.uploadStageTimeout;
  Client().Send(std::move(request), Completion(state));
}

// Returns true for code 200 alone; other integer codes queue a dialog and give false. The order of
// the tests matters: 1024 and -1024 are taken before the url type counts, and 1012 shows the tip
// panel whatever the type. Code 500 shows the tip panel for url type 2 but the request_error_500
// dialog for type 1.
bool OvixHttpRequest::CheckHttpCallBackState(const Json& result, const std::shared_ptr<RequestState>& myRequest) {
  // Gateways of other makes may send the code as text or as a float.
  const auto code = io::JsonMemberLooseAs<int>(result, "code");
  if (code == 200) return true;
  const Json* member = io::JsonMember(result, "data");
  // Made into text now because the dialogs open later, when result may be gone.
  const std::string text = member ? DataText(*member) : std::string();
  const int urlType = myRequest ? myRequest->URLType : 1;
  // Not met from HandleReply, as ReadEnvelope has already refused such a reply; a script's own
  // call can get here.
  if (!code) {
    Log::Error("gateway reply without an integer \"code\"");
  } else if (*code == 1024) {
    OnMain([text] { Services().dialogs->ShowStopServicePanel(text); });
  } else if (*code == -1024) {
    OnMain([] {
      auto& services = Services();
      services.setSwitchedNetworkId(0);
      services.dialogs->ShowConfirCancelPanel({"The selected region is currently unavailable.",
                                               [] { Services().dialogs->ShowSwitchNetworkPanel(2); }, nullptr,
                                               "Confirm", "", true, ""});
    });
  } else if (*code == 1012 || urlType != 1) {
    OnMain([code = *code, text] { Services().dialogs->ShowTipPanel("RequestErrorPanel", {Json(code), Json(text)}); });
  } else {
    OnMain([code = *code, myRequest] {
      auto& services = Services();
      std::string key = fmt::format("request_error_{}", code);
      std::string message = services.localise(key);
      // The key changes together with the message, so the dialog carries the key of the text it
      // shows. If request_error_500 has no text, both come from request_error_common.
      if (message.empty()) message = services.localise(key = "request_error_common");
      std::function<void()> retry;
      if (myRequest) retry = [myRequest] { Resend(*myRequest); };
      services.dialogs->ShowConfirCancelPanel({std::move(message), std::move(retry), nullptr,
                                               services.localise("ui_button_retry"), "", false, std::move(key)});
    });
  }
  return false;
}

// Both error panels do the same, as Resend tells uploads from plain requests. A null state is
// ignored.
void OvixHttpRequest::ShowRequestErrorPanel(const std::shared_ptr<RequestState>& state) {
  if (state) QueueRetryDialog(state);
}

void OvixHttpRequest::FormShowRequestErrorPanel(const std::shared_ptr<RequestState>& state) {
  if (state) QueueRetryDialog(state);
}

std::string OvixHttpRequest::MultipartBoundary() {
  using namespace std::chrono;
  // 100-nanosecond ticks from 0001-01-01 to 1970-01-01.
  constexpr std::int64_t kEpochTicks = 621'355'968'000'000'000;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Local wall-clock time in 100-nanosecond ticks: nanoseconds are divided by 100 and the zone
  // offset in seconds is multiplied by 10,000,000. One hour east of UTC adds 3600 x 10,000,000 =
  // 36,000,000,000 ticks.
  const auto ticks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100 +
                     static_cast<std::int64_t>(local.tm_gmtoff) * 10'000'000 + kEpochTicks;
  return fmt::format("---------------{:x}", ticks);
}

// The checks on names and fields run before the file is read, so a refused form costs no file
// access. On failure the result is empty and error holds the reason.
std::optional<io::Bytes> OvixHttpRequest::MultipartBody(std::string_view boundary, const std::string& fileKeyName,
                                                        const std::string& filePath, const FormFields& stringDict,
                                                        std::string& error) {
  // Only the last part of the path is sent: "a/b.png" gives "b.png", while "a/" gives an empty
  // name and is refused.
  const std::string fileName = std::filesystem::path(filePath).filename().string();
  if (fileName.empty()) {
    error = fmt::format("\"{}\" names no file", filePath);
    return std::nullopt;
  }
  if (HasBreakOrQuote(fileKeyName) || HasBreakOrQuote(fileName)) {
    error = "the file's form name or file name holds a line break or a double quote";
    return std::nullopt;
  }
  for (const auto& [key, value] : stringDict) {
    if (HasBreakOrQuote(key) || HasBreakOrQuote(value)) {
      // A key that itself holds a forbidden character is shown as ?, which keeps a line break out
      // of the message.
      error = fmt::format("form field \"{}\" holds a line break or a double quote", HasBreakOrQuote(key) ? "?" : key);
      return std::nullopt;
    }
  }
  auto file = io::Files::ReadBytes(filePath);
  if (!file) {
    error = file.error().message;
    return std::nullopt;
  }
  io::Bytes body;
  // An estimate to spare reallocations, not a limit: a file of 1000 bytes with two fields reserves
  // 1000 + 256 + 256 = 1512.
  body.reserve(file->size() + 256 + stringDict.size() * 128);
  Append(body, fmt::format("--{}\r\n", boundary));
  Append(body, fmt::format("Content-Disposition: form-data; name=\"{}\"; filename=\"{}\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n",
                           fileKeyName, fileName));
  body.insert(body.end(), file->begin(), file->end());
  for (const auto& [key, value] : stringDict)
    Append(body, fmt::format("\r\n--{}\r\nContent-Disposition: form-data; name=\"{}\"\r\n\r\n{}\r\n", boundary, key, value));
  Append(body, fmt::format("--{}--\r\n", boundary));
  return body;
}

void LoggedGatewayDialogs::ShowConfirCancelPanel(ConfirmDialog dialog) { RecordConfirmDialog(std::move(dialog)); }
void LoggedGatewayDialogs::ShowTipPanel(const std::string& name, const std::vector<Json>& param) {
  std::string text;
  // The values are joined by spaces: 1012 and "busy" become "1012 busy".
  for (const auto& value : param) text += (text.empty() ? "" : " ") + DataText(value);
  zarn::ui::DialogRecorder::Shown({name, std::move(text), {}});
}
void LoggedGatewayDialogs::ShowStopServicePanel(const std::string& info) {
  zarn::ui::DialogRecorder::Shown({"StopServicePanel", info, {}});
}
void LoggedGatewayDialogs::ShowSwitchNetworkPanel(int mode) {
  zarn::ui::DialogRecorder::Shown({"SwitchNetworkPanel", fmt::format("mode {}", mode), {}});
}

}  // namespace ZarnGamePlay
