#pragma once
// Helpers of the hot-update tests: the update server peer (tools/peers/
// update_peer.py) over HTTP and HTTPS on 127.0.0.1, its fault switches and
// request log, archives made entry by entry, and a cap on the size of the
// files this process may write (a disk that fills).
#include "../platform/io/TestSupport.h"

#include "platform/io/HttpClient.h"
#include "platform/io/Json.h"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zarn::update::testing {

using zarn::io::testing::PeerProcess;
using zarn::io::testing::PeersDir;
using zarn::io::testing::ReadText;
using zarn::io::testing::TempFolder;
using zarn::io::testing::TestQueue;
using zarn::io::testing::Tree;
using zarn::io::testing::WriteText;

// Byte i of the peer's /bytes/<n> resources.
inline std::string Pattern(std::size_t start, std::size_t end) {
  std::string out;
  out.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) out.push_back(static_cast<char>(i % 251));
  return out;
}

// One update peer process; its certificates are made for it in a folder of
// their own. Stopped (by its process id) when destroyed.
class UpdatePeer {
public:
  explicit UpdatePeer(bool https = false, const std::string& files = {}) {
    setenv("no_proxy", "127.0.0.1", 1);  // never route the tests elsewhere
    std::vector<std::string> args{"python3", PeersDir() + "/update_peer.py"};
    if (https) {
      const std::string make = "sh '" + PeersDir() + "/make_test_certs.sh' '" + certs_.Path().string() + "'";
      if (std::system(make.c_str()) != 0) return;
      args.insert(args.end(), {"--cert", (certs_ / "server.pem").string(), "--key", (certs_ / "server.key").string()});
      ca_ = ReadText(certs_ / "ca.pem");
    }
    if (!files.empty()) args.insert(args.end(), {"--files", files});
    scheme_ = https ? "https" : "http";
    process_ = std::make_unique<PeerProcess>(args);
  }

  [[nodiscard]] int Port() const { return process_ ? process_->Port() : 0; }
  [[nodiscard]] std::string Url(const std::string& path) const {
    return fmt::format("{}://127.0.0.1:{}{}", scheme_, Port(), path);
  }
  // The test authority's certificate (empty for plain HTTP).
  [[nodiscard]] const std::string& Ca() const { return ca_; }

  // Posts a control request ("/_peer/faults" or "/_peer/reset").
  void Control(const std::string& path, const std::string& json) const {
    zarn::io::HttpRequest request;
    request.url = Url(path);
    request.method = zarn::io::HttpMethod::Post;
    request.body = json;
    request.headers = {{"Content-Type", "application/json"}};
    auto result = zarn::io::HttpClient::Fetch(request, {ca_});
    ASSERT_TRUE(result.ok) << path << " " << json << ": " << result.error;
  }
  void Fault(const std::string& fault, const std::string& at = "any", long long value = 0) const {
    Control("/_peer/faults", fmt::format(R"({{"fault": "{}", "at": "{}", "value": {}}})", fault, at, value));
  }
  void Reset() const { Control("/_peer/reset", "{}"); }

  struct Logged {
    std::string method, path, range;  // range: the header, empty when none
    int connection = 0;
  };
  [[nodiscard]] std::vector<Logged> Log() const {
    zarn::io::HttpRequest request;
    request.url = Url("/_peer/log");
    auto result = zarn::io::HttpClient::Fetch(request, {ca_});
    std::vector<Logged> out;
    if (!result.ok) return out;
    auto json = nlohmann::json::parse(std::string(zarn::io::AsText(result.body)));
    for (const auto& e : json)
      out.push_back({e["method"], e["path"], e["range"].is_null() ? "" : e["range"].get<std::string>(), e["connection"]});
    return out;
  }

  // Stops the process now (the port then refuses connections).
  void Stop() { process_.reset(); }

private:
  TempFolder certs_;
  std::string ca_;
  std::string scheme_;
  std::unique_ptr<PeerProcess> process_;
};

// Caps the size of every file this process writes while it lives, as a disk
// that fills would: a write past the cap fails (EFBIG) instead of raising
// SIGXFSZ.
class FileSizeCap {
public:
  explicit FileSizeCap(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit capped = saved_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
  rlimit saved_{};
};

struct RawEntry {
  std::string name;  // written exactly as given, so hostile names can be made
  std::string content;
  bool symlink = false;
  bool folder = false;
};

inline void MakeArchive(const std::filesystem::path& path, const std::vector<RawEntry>& entries,
                        const std::string& password = {}) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& e : entries) {
    zip_int64_t index;
    if (e.folder) {
      index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
      index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW);
    }
    ASSERT_GE(index, 0) << e.name;
    if (e.symlink) zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    if (!password.empty()) zip_file_set_encryption(archive, index, ZIP_EM_AES_256, password.c_str());
  }
  ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace zarn::update::testing
