#pragma once
// The game gateway's HTTPS client. A request is a POST of a JSON text
// enciphered by SecurityAgent (Content-Type "text/plain") to the base address
// of its URL type followed by its route; the reply is enciphered the same way
// and, deciphered, is the envelope {"code": integer, "data": any}. Uploads are
// plain multipart forms and get the same reply.
//
// Requests start on the main thread. The transfer runs on the HTTP adaptor's
// worker, which also deciphers and checks the reply; everything the player
// sees and the caller's callback are queued to the main thread
// (DoOnMainThread), in this order: the envelope's reaction (a dialog or a
// panel), then the waiting circle hidden and the callback called with
// (code == 200, "data"). Per attempt:
//
//   reply with code 200            callback (true, data)
//   reply with another code        its reaction (CheckHttpCallBackState), callback (false, data)
//   no usable reply (not Base64,   circle hidden, callback (false, null), and the retry
//     does not decipher, not JSON,   dialog "ui_reconnect_network" / "ui_button_retry"
//     no integer "code", at most
//     one character)
//   transfer failure (no connection, certificate refused, HTTP error status,
//     broken connection, time-out)  circle hidden and the retry dialog; no callback
//
// A retry is only ever the player's press of a dialog button; it sends the
// same plain body (or the same upload) again as a new attempt. Enciphered
// requests have a connect and a total time-out; an upload waits at most
// DefaultTimeout for each stage (connecting, and every wait for bytes).
//
// Before any request, SecurityAgent must be initialised; the start-up installs
// the base addresses, the dialogs and the trusted certificates with Setup.
#include "net/gateway/GatewayDialogs.h"
#include "net/gateway/RequestState.h"
#include "platform/io/HttpClient.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZarnGamePlay {

struct OvixHttpRequestSetup {
  std::function<std::string()> httpUrl;     // base of URL type 1 and of every type but 2
  std::function<std::string()> accountUrl;  // base of URL type 2
  std::shared_ptr<GatewayDialogs> dialogs;  // default: logged only
  // Localised text by key; default: the locale texts.
  std::function<std::string(std::string_view)> localise;
  // Stores the chosen server route; default: DiskManager::SetSwitchedNetworkId.
  std::function<void(int)> setSwitchedNetworkId;
  zarn::io::HttpSettings http;              // certificate authorities trusted besides the system's
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{30'000};
  std::chrono::milliseconds uploadStageTimeout{30'000};
};

class OvixHttpRequest {
public:
  static constexpr int BUFFER_SIZE = 1024;
  static constexpr int DefaultTimeout = 30000;  // milliseconds: the wait limit of each upload stage

  // Main thread. Replaces the set-up; running transfers are abandoned (their
  // results never arrive).
  static void Setup(OvixHttpRequestSetup setup);
  // Main thread. Abandons the running transfers and stops the worker.
  static void Shutdown();

  [[nodiscard]] static std::string BaseAddress(int urlType);

  // Sends requestInfo (a JSON text) enciphered to BaseAddress(URLType) + route.
  // Throws std::logic_error when the cipher is not initialised.
  static void CreateHttpRequest(const std::string& route, const std::string& requestInfo, HttpCallback action,
                                int URLType, bool needShowLoadingCircle);
  // Uploads one file with extra form fields. A name or value with CR, LF or a
  // double quote, or a file that cannot be read, ends it at once: logged, the
  // circle hidden and the callback called with (false, null).
  static void HttpPostData(const std::string& route, const std::string& fileKeyName, const std::string& filePath,
                           const FormFields& stringDict, HttpCallback action, int URLType);

  // The envelope check of a reply: true for code 200; otherwise queues the
  // code's reaction and gives false. myRequest may be null (its retry then
  // does nothing, and it counts as URL type 1).
  static bool CheckHttpCallBackState(const zarn::io::Json& result, const std::shared_ptr<RequestState>& myRequest);
  // Queue the circle hidden and the retry dialog of a failed attempt (an
  // enciphered request, an upload); nothing for a null state.
  static void ShowRequestErrorPanel(const std::shared_ptr<RequestState>& state);
  static void FormShowRequestErrorPanel(const std::shared_ptr<RequestState>& state);

  // "---------------" followed by the local time in 100-nanosecond ticks
  // since 0001-01-01, in lower-case hexadecimal.
  [[nodiscard]] static std::string MultipartBoundary();
  // The multipart body of an upload; the part carries the file's base name.
  // Nothing, with the reason in error, for a refused name or value or a file
  // that cannot be read.
  [[nodiscard]] static std::optional<zarn::io::Bytes> MultipartBody(std::string_view boundary,
                                                                    const std::string& fileKeyName,
                                                                    const std::string& filePath,
                                                                    const FormFields& stringDict, std::string& error);
};

}  // namespace ZarnGamePlay
