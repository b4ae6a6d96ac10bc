/*
 * Queues requests from several threads and runs them side by side on one worker thread that drives
 * a libcurl multi handle. Send and Download wrap a request in an HttpTransfer and leave it in a
 * list under the lock; the worker takes that list, prepares the transfers, drives them and turns
 * finished ones into results. Results and progress reports go through the executor, behind a
 * shared flag that the destructor clears before it stops and joins the worker. Fetch and
 * FetchToFile use none of this and run one transfer on the calling thread.
 */
#include "platform/io/HttpClient.h"

#include "platform/engine/Log.h"
#include "platform/io/HttpTransfer.h"

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace zarn::io {
namespace {

// The transfer is held by pointer because libcurl keeps its address for the callbacks, while the
// Job itself moves from the list into the map.
struct Job {
  std::unique_ptr<HttpTransfer> transfer;
  HttpClient::Callback done;
};

}  // namespace

struct HttpClient::Impl {
  Executor deliver;
  HttpSettings settings;
  // Cleared by the destructor on the thread that runs the deliveries, so a
  // result that arrives later is dropped instead of calling into a dead owner.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  CURLM* multi = nullptr;
  std::mutex lock;                 // guards incoming, stopping and broken
  std::vector<Job> incoming;
  bool stopping = false;
  std::string broken;              // why the worker stopped on its own; requests then fail at once
  std::thread worker;

  void Post(std::function<void()> action) {
    // The action carries its own share of the flag, so the flag can still be tested after this
    // Impl is gone.
    deliver([alive = alive, action = std::move(action)] {
      if (alive->load()) action();
    });
  }

  void Deliver(Callback& done, HttpResult result) {
    if (!done) return;
    Post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  }

  void Queue(HttpRequest request, std::optional<Path> target, Callback done) {
    auto transfer = std::make_unique<HttpTransfer>(std::move(request), std::move(target), settings);
    {
      std::lock_guard guard(lock);
      // Run sets broken and empties the list under this same lock, so when the worker fails, a job
      // is either in the list it takes over or is failed below.
      if (broken.empty()) {
        incoming.push_back({std::move(transfer), std::move(done)});
        curl_multi_wakeup(multi);
        return;
      }
    }
    Fail(done, transfer->Request(), broken);
  }

  void Fail(Callback& done, const HttpRequest& request, const std::string& why) {
    HttpResult result;
    result.failure = HttpFailure::Transfer;
    result.error = request.url + " failed: the HTTP worker stopped (" + why + ")";
    Deliver(done, std::move(result));
  }

  void Run();
  void Loop(std::map<CURL*, Job>& running);
  void Start(Job& job, std::map<CURL*, Job>& running);
};

void HttpClient::Impl::Start(Job& job, std::map<CURL*, Job>& running) {
  const HttpRequest& request = job.transfer->Request();
  HttpTransfer::ProgressSink progress;
  if (request.onProgress) {
    progress = [this, onProgress = request.onProgress](std::uint64_t received, std::uint64_t total) {
      Post([onProgress, received, total] { onProgress(received, total); });
    };
  }
  // A transfer that cannot be prepared is answered here and never enters the multi handle or the
  // map.
  if (auto failed = job.transfer->Prepare(std::move(progress))) {
    Deliver(job.done, std::move(*failed));
    return;
  }
  CURL* handle = job.transfer->Handle();
  curl_multi_add_handle(multi, handle);
  running.emplace(handle, std::move(job));
}

void HttpClient::Impl::Loop(std::map<CURL*, Job>& running) {
  for (;;) {
    std::vector<Job> fresh;
    {
      std::lock_guard guard(lock);
      if (stopping) return;
      // Taking the whole list at once lets Start run without the lock, so Queue is not held up
      // meanwhile.
      fresh.swap(incoming);
    }
    for (auto& job : fresh) Start(job, running);
    int active = 0;
    curl_multi_perform(multi, &active);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto it = running.find(message->easy_handle);
      if (it == running.end()) continue;
      // The order matters: removing the handle invalidates message, so its result is read first,
      // and erasing the job destroys the transfer with its easy handle, which must have left the
      // multi handle by then.
      HttpResult result = it->second.transfer->Finish(message->data.result);
      curl_multi_remove_handle(multi, message->easy_handle);
      Deliver(it->second.done, std::move(result));
      running.erase(it);
    }
    // Ends early on network activity or a wakeup. The 50 ms limit keeps curl_multi_perform, and
    // with it the progress callback that checks the read time-out, running while nothing arrives.
    curl_multi_poll(multi, nullptr, 0, 50, nullptr);
  }
}

void HttpClient::Impl::Run() {
  std::map<CURL*, Job> running;
  std::string failure;
  try {
    Loop(running);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an unknown exception";
  }
  std::vector<Job> waiting;
  if (!failure.empty()) {
    engine::Log::Error("HTTP worker stopped: {}", failure);
    std::lock_guard guard(lock);
    broken = failure;
    waiting.swap(incoming);
  }
  // Reached on a normal stop as well as after an exception. The handles leave the multi handle
  // here, before the destructor cleans it up.
  for (auto& [handle, job] : running) {
    job.transfer->Cancel();
    curl_multi_remove_handle(multi, handle);
    (void)job.transfer->Finish(CURLE_ABORTED_BY_CALLBACK);  // removes an abandoned ".part"
    // Nobody waits for ever on a worker that stopped by itself.
    if (!failure.empty()) Fail(job.done, job.transfer->Request(), failure);
  }
  for (auto& job : waiting) Fail(job.done, job.transfer->Request(), failure);
}

HttpClient::HttpClient(Executor deliver, HttpSettings settings) : impl_(std::make_unique<Impl>()) {
  HttpTransfer::EnsureCurl();
  impl_->deliver = std::move(deliver);
  impl_->settings = std::move(settings);
  impl_->multi = curl_multi_init();
  // Started last, since the worker uses the multi handle and the settings at once.
  impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
}

HttpClient::~HttpClient() {
  impl_->alive->store(false);
  {
    std::lock_guard guard(impl_->lock);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  impl_->worker.join();
  curl_multi_cleanup(impl_->multi);
}

void HttpClient::Send(HttpRequest request, Callback done) {
  impl_->Queue(std::move(request), std::nullopt, std::move(done));
}

void HttpClient::Download(HttpRequest request, Path target, Callback done) {
  impl_->Queue(std::move(request), std::move(target), std::move(done));
}

HttpResult HttpClient::Fetch(const HttpRequest& request, const HttpSettings& settings) {
  return HttpTransfer(request, std::nullopt, settings).Perform();
}

HttpResult HttpClient::FetchToFile(const HttpRequest& request, const Path& target, const HttpSettings& settings) {
  return HttpTransfer(request, target, settings).Perform();
}

}  // namespace zarn::io
