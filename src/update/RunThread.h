#pragma once
// The background thread of a worker that runs one job at a time and is
// started again for the next one (the downloader, the extractor).
//
// Start begins a new thread for the job, and that thread first joins the one
// before it: jobs never overlap, and no thread is ever joined from itself,
// even when a completion handler that runs on the job's own thread starts the
// next job. Join waits for the last thread (which has joined every earlier
// one). The owner's destructor calls Join on the thread that owns the worker;
// called from the last job's own thread (an owner destroyed inside its own
// job), Join cannot wait and lets that thread end by itself, which it then
// does without touching the owner again.
#include <functional>
#include <mutex>
#include <thread>

namespace ZarnAux {

class RunThread {
public:
  RunThread() = default;
  ~RunThread() { Join(); }
  RunThread(const RunThread&) = delete;
  RunThread& operator=(const RunThread&) = delete;

  // Any thread. An exception that escapes the job is logged and ends it.
  void Start(std::function<void()> job);
  // Any thread: waits until every job started so far has ended.
  void Join();

private:
  std::mutex lock_;  // guards last_
  std::thread last_;
};

}  // namespace ZarnAux
