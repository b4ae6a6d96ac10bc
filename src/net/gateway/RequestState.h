#pragma once
// One attempt of a gateway request, shared by its stages: what was asked, and
// the reply text once it arrived. A retry is a new attempt with a new state
// made from the old one's fields. The transfer itself (connection, streams,
// read buffer) belongs to the HTTP adaptor.
#include "platform/io/Bytes.h"
#include "platform/io/JsonFwd.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZarnGamePlay {

// The caller's callback: (the envelope check's result, the reply's "data").
using HttpCallback = std::function<void(bool ok, const zarn::io::Json& data)>;
// Extra form fields of an upload, in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct RequestState {
  static constexpr int BUFFER_SIZE = 1024;

  std::string requestData;             // the reply text
  std::string RequestInfo;             // the enciphered body (Base64)
  std::string RequestInfoUnEncrytion;  // the plain body (JSON text)
  std::string Route;
  int URLType = 1;
  zarn::io::Bytes MemStream;           // the assembled multipart body (uploads only)
  HttpCallback Callback;               // may be empty
  std::string fileKeyName;             // uploads only
  std::string filePath;                // uploads only
  FormFields stringDict;               // uploads only
  bool isUpload = false;
};

}  // namespace ZarnGamePlay
