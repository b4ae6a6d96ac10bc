/*
 * Posts JSON to the identity service and reports the outcome through a callback, handing both
 * refusals and HTTP answers to the main-thread queue. Callbacks hold a weak pointer to life_, so
 * they fall silent once the service is destroyed.
 */
#include "channel/IdentityService.h"

#include "shell/DoOnMainThread.h"

#include <utility>

namespace PellumarChannel {

using ZarnDaemon::DoOnMainThread;

IdentityService::IdentityService(zarn::io::HttpSettings settings)
    : life_(std::make_shared<int>(0)), settings_(std::move(settings)) {}

IdentityService::~IdentityService() {
  // The token goes first, so an answer that comes while the client shuts down finds it expired.
  life_.reset();
  http_.reset();
}

bool IdentityService::IsHttps(std::string_view url) noexcept {
  constexpr std::string_view kScheme = "https://";
  // The scheme alone, 8 characters, is refused, and so is one in capitals.
  return url.size() > kScheme.size() && url.substr(0, kScheme.size()) == kScheme;
}

void IdentityService::Post(const std::string& baseUrl, std::string_view path, const zarn::io::Json& body, Done done) {
  std::weak_ptr<int> life = life_;
  if (!IsHttps(baseUrl)) {
    IdentityAnswer refused;
    refused.error = baseUrl.empty() ? "the identity service has no address" : "the identity service's address is not HTTPS";
    DoOnMainThread::EnqueueToMainThread([life, refused = std::move(refused), done = std::move(done)] {
      if (life.lock()) done(refused);
    });
    return;
  }
  if (!http_) {
    http_ = std::make_unique<zarn::io::HttpClient>(
        [](std::function<void()> action) { DoOnMainThread::EnqueueToMainThread(std::move(action)); }, settings_);
  }
  zarn::io::HttpRequest request;
  request.url = baseUrl;
  // Keeps a base ending in a slash and a path such as "/login" from giving two slashes; none is
  // added when both lack one.
  if (!request.url.empty() && request.url.back() == '/' && !path.empty() && path.front() == '/') request.url.pop_back();
  request.url += path;
  request.method = zarn::io::HttpMethod::Post;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = zarn::io::DumpJson(body);
  request.totalTimeout = kTimeOut;
  http_->Send(std::move(request), [life, done = std::move(done)](zarn::io::HttpResult result) {
    if (!life.lock()) return;
    IdentityAnswer answer;
    answer.ok = result.ok;
    answer.status = result.status;
    answer.body = std::string(zarn::io::AsText(result.body));
    answer.error = std::move(result.error);
    done(answer);
  });
}

}  // namespace PellumarChannel
