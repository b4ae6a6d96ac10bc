#pragma once
// Helpers of the I/O tests: a temporary folder, a queue standing in for the
// main-thread queue, and a test peer process (Python) on 127.0.0.1.
#include "platform/io/Executor.h"
#include "../../SourceDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <poll.h>
#include <random>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zarn::io::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-io-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Random lower-case hexadecimal text: the secrets of one run.
inline std::string RandomHex(std::size_t length) {
  std::random_device random;
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += "0123456789abcdef"[random() % 16];
  return text;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// All paths below a folder, relative, sorted: a snapshot to compare.
inline std::vector<std::string> Tree(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    out.push_back(it->path().lexically_relative(folder).string());  // no file access: a file may go meanwhile
  std::sort(out.begin(), out.end());
  return out;
}

// Stands in for the main-thread queue: background threads post, the test
// thread runs what was posted.
class TestQueue {
public:
  [[nodiscard]] Executor AsExecutor() {
    return [this](std::function<void()> action) {
      std::lock_guard guard(lock_);
      actions_.push_back(std::move(action));
    };
  }
  // Runs posted actions until done() holds or the time is up; true when done.
  // The default only ends a wait that fails, so it leaves a busy machine room.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void RunPending() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard guard(lock_);
      batch.swap(actions_);
    }
    for (auto& action : batch) action();
  }

private:
  std::mutex lock_;
  std::deque<std::function<void()>> actions_;
};

// A child process that prints "PORT <n>" when it listens and stops when its
// standard input closes or it is terminated.
class PeerProcess {
public:
  explicit PeerProcess(std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    ReadPort();
  }
  ~PeerProcess() {
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  [[nodiscard]] int Port() const noexcept { return port_; }

private:
  void ReadPort() {
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(stdout_, &c, 1) != 1) break;
      if (c == '\n') break;
      line += c;
    }
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
  }
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  int port_ = 0;
};

// The test peers' folder, tools/peers of the source tree.
inline std::string PeersDir() { return (zarn::testing::SourceDir() / "tools/peers").lexically_normal().string(); }

}  // namespace zarn::io::testing
