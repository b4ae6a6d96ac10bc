#pragma once
// The transfer under HttpDownload: a length probe (a HEAD request), then a GET
// of the bytes from the partial file's length to the end, written into the
// partial file as they arrive and reported in chunks of at most 8192 bytes;
// once the file holds the whole resource it is renamed over the target, so the
// target is either absent or complete.
//
// The reply decides how the bytes land: a 206 must start at the offset asked
// for; a 200 is the whole resource again, so the file starts over. The
// transfer is complete when the reply ended in order and the file holds the
// length the probe reported; without a reported length it holds what the
// reply carried, which must not be nothing. A partial file longer than the
// reported length is not this resource and starts over as well.
//
// One libcurl handle (and its connection cache) serves every transfer of its
// owner, one at a time, so consecutive downloads from one server reuse the
// connection. Time-outs: the probe's whole request; the connection; and, once
// connected, the longest silence of the GET. Certificates are always checked.
#include "update/HttpDownloadTypes.h"

#include "platform/io/Files.h"
#include "platform/io/Result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace HttpDownloadManagement {

class RangedDownload {
public:
  // What the transfer tells its owner, on the transfer's thread.
  struct Observer {
    const std::atomic<bool>* stop = nullptr;           // ends the transfer (cancelled) when set
    std::function<void(std::int64_t length)> length;   // after the probe: the length, -1 for none
    // After each chunk written: the partial file's length and the chunk's size.
    std::function<void(std::uint64_t fileLength, std::size_t chunk)> chunk;
  };
  struct Outcome {
    DownloadResult result = DownloadResult::Done;
    std::string error;       // empty when done
    bool fileError = false;  // the failure was the disk's, not the server's
  };
  struct ProbeReply {
    long status = 0;
    std::int64_t length = -1;  // -1: the server reported none
  };

  explicit RangedDownload(const HttpDownloadSettings& settings);
  ~RangedDownload();
  RangedDownload(const RangedDownload&) = delete;
  RangedDownload& operator=(const RangedDownload&) = delete;

  // Runs on the calling thread. partial is opened (created when missing) and
  // its length is where the GET starts.
  [[nodiscard]] Outcome Run(const std::string& url, const zarn::io::Path& partial, const zarn::io::Path& target,
                            const Observer& observer);
  // One HEAD request: the reply's status (any, errors included), or why no
  // reply came.
  [[nodiscard]] zarn::io::Result<ProbeReply> Probe(const std::string& url, const std::atomic<bool>* stop = nullptr);
  // Any thread: a running transfer looks at its stop flag at once.
  void Wake() noexcept;

private:
  struct Handles;
  struct Request;
  int Drive(Request& request);
  void Configure(const std::string& url, Request& request);
  [[nodiscard]] Outcome Transfer(const std::string& url, int fd, const zarn::io::Path& partial, std::uint64_t offset,
                                 std::int64_t length, const Observer& observer);

  HttpDownloadSettings settings_;
  std::unique_ptr<Handles> handles_;
};

}  // namespace HttpDownloadManagement
