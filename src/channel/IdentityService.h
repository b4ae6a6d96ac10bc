#pragma once
// Requests to the publisher's identity service: a JSON body POSTed over
// HTTPS to the service's address and a path, the answer handed back on the
// main thread. The id tokens they carry never go into an address: an address
// that is not HTTPS is refused, and the request then fails at once (on the
// main thread too). Answers arrive only while the service object lives.
#include "platform/io/HttpClient.h"
#include "platform/io/Json.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace PellumarChannel {

struct IdentityAnswer {
  bool ok = false;   // a 2xx answer arrived
  long status = 0;   // the HTTP status; 0 without an answer
  std::string body;
  std::string error;  // why it failed, for the log
};

class IdentityService {
public:
  using Done = std::function<void(const IdentityAnswer&)>;
  static constexpr std::chrono::seconds kTimeOut{30};

  explicit IdentityService(zarn::io::HttpSettings settings = {});
  ~IdentityService();
  IdentityService(const IdentityService&) = delete;
  IdentityService& operator=(const IdentityService&) = delete;

  [[nodiscard]] static bool IsHttps(std::string_view url) noexcept;
  void Post(const std::string& baseUrl, std::string_view path, const zarn::io::Json& body, Done done);

private:
  std::shared_ptr<int> life_;
  zarn::io::HttpSettings settings_;
  std::unique_ptr<zarn::io::HttpClient> http_;  // made at the first request
};

}  // namespace PellumarChannel
