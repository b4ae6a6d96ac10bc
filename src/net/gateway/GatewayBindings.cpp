/*
 * Publishes the gateway client and its text cipher to the scripts as two Lua classes. Some entries
 * go straight to the C++ methods; small adapters stand in where a script call has another shape,
 * such as form fields given as a table or a reply checked without its request.
 * RegisterGatewayBindings must run on a Lua state before scripts on it can use either class.
 */
#include "net/gateway/GatewayBindings.h"

#include "net/gateway/OvixHttpRequest.h"
#include "net/gateway/SecurityAgent.h"
#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/ScriptJson.h"

#include <stdexcept>

namespace {

using ZarnGamePlay::FormFields;
using ZarnGamePlay::HttpCallback;
using ZarnGamePlay::OvixHttpRequest;
using zarn::io::Json;

// A wrong shape throws std::invalid_argument, so a call with malformed fields stops before
// OvixHttpRequest is reached. Null means no fields.
FormFields ToFormFields(const Json& fields) {
  FormFields out;
  auto text = [](const Json& value) {
    auto s = zarn::io::JsonAs<std::string>(value);
    if (!s) throw std::invalid_argument("form field values must be texts");
    return *s;
  };
  if (fields.is_null()) return out;
  if (fields.is_object()) {
    for (const auto& [name, value] : fields.items()) out.emplace_back(name, text(value));
  } else if (fields.is_array()) {
    // Pairs keep their array order and may repeat a name: { {"a","1"}, {"a","2"} } gives two
    // fields called a.
    for (const auto& pair : fields) {
      if (!pair.is_array() || pair.size() != 2) throw std::invalid_argument("form fields: each pair is { name, value }");
      out.emplace_back(text(pair[0]), text(pair[1]));
    }
  } else {
    throw std::invalid_argument("form fields must be a table");
  }
  return out;
}

void HttpRequest(const std::string& route, const std::string& requestInfo, HttpCallback action, int urlType) {
  OvixHttpRequest::CreateHttpRequest(route, requestInfo, std::move(action), urlType, true);
}

void HttpPostData(const std::string& route, const std::string& fileKeyName, const std::string& filePath,
                  const Json& fields, HttpCallback action, int urlType) {
  OvixHttpRequest::HttpPostData(route, fileKeyName, filePath, ToFormFields(fields), std::move(action), urlType);
}

// With no request to repeat, the check treats the reply as one of url type 1, and its error dialog
// gets no retry action.
bool CheckHttpCallBackState(const Json& result) { return OvixHttpRequest::CheckHttpCallBackState(result, nullptr); }

}  // namespace

void RegisterGatewayBindings(lua_State* L) {
  using ZarnSecurity::SecurityAgent;
  zarn::script::Class<SecurityAgent>(L, "ZarnSecurity", "SecurityAgent")
      .StaticMethod("EncryptString", &SecurityAgent::EncryptString)
      .StaticMethod("DecodeString", &SecurityAgent::DecodeString);
  zarn::script::Class<OvixHttpRequest>(L, "ZarnGamePlay", "OvixHttpRequest")
      .StaticField("BUFFER_SIZE", &OvixHttpRequest::BUFFER_SIZE)
      .StaticField("DefaultTimeout", &OvixHttpRequest::DefaultTimeout)
      .StaticMethod("CreateHttpRequest", &OvixHttpRequest::CreateHttpRequest)
      .StaticMethod("HttpRequest", &HttpRequest)
      .StaticMethod("HttpPostData", &HttpPostData)
      .StaticMethod("CheckHttpCallBackState", &CheckHttpCallBackState)
      .StaticMethod("BaseAddress", &OvixHttpRequest::BaseAddress);
}
