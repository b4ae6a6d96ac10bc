#pragma once
// Helpers of the game-server client's tests: the Pomelo test peer as a child
// process, a raw TCP peer whose every byte the test chooses, and a wait that
// also runs the main-thread queue.
#include "shell/DoOnMainThread.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zarn::test {

// Runs the main-thread queue until done() holds or the time is up (the
// default only ends a wait that fails, so it leaves a busy machine room).
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

#ifdef ZARN_NODE
// The Pomelo application of tools/peers/pomelo (a master and a connector) on
// 127.0.0.1 with free ports. It runs in a process group of its own; the
// destructor ends the group by the master's process id, so a failing test
// leaves nothing behind. Its output goes to a log file, shown when it fails
// to start.
class PomeloPeer {
public:
  explicit PomeloPeer(std::vector<std::string> options = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-pomelo-peer-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    log_ = folder_ / "peer.log";
    int in[2];
    if (pipe(in) != 0) return;
    stdin_ = in[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // ZARN_NODE in the environment runs the peer on another Node.js.
    const char* node = std::getenv("ZARN_NODE");
    std::vector<std::string> args = {node && *node ? node : ZARN_NODE, std::string(ZARN_POMELO_PEER_DIR) + "/app.js"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {std::string("NODE_PATH=") + ZARN_POMELO_NODE_MODULES, "POMELO_LOGGER=off"};
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("NODE_PATH=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    WaitForPort();
  }
  ~PomeloPeer() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);  // the master removes its temporary folder on the way out
      for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      kill(-pid_, SIGKILL);  // whatever is left of the group
      waitpid(pid_, nullptr, WNOHANG);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  PomeloPeer(const PomeloPeer&) = delete;
  PomeloPeer& operator=(const PomeloPeer&) = delete;

  [[nodiscard]] int Port() const noexcept { return port_; }
  [[nodiscard]] std::string Log() const {
    std::ifstream in(log_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

private:
  void WaitForPort() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      std::ifstream in(log_);
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("PORT ", 0) == 0) {
          port_ = std::atoi(line.c_str() + 5);
          return;
        }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // No failure here: inside a suite's set-up it would skip the tests
    // instead of failing them. Each test checks Port() and shows Log().
  }

  std::filesystem::path folder_, log_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};
#endif

// A TCP peer on 127.0.0.1 with its own I/O thread: each accepted connection is
// kept open until the peer ends and handed to onAccept, which may read or write.
class RawPeer {
public:
  using OnAccept = std::function<void(std::shared_ptr<asio::ip::tcp::socket>)>;

  explicit RawPeer(OnAccept onAccept, int backlog = asio::socket_base::max_listen_connections)
      : acceptor_(io_), onAccept_(std::move(onAccept)) {
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.bind(endpoint);
    acceptor_.listen(backlog);
    if (onAccept_) Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~RawPeer() {
    work_.reset();
    io_.stop();
    thread_.join();
    std::lock_guard guard(lock_);
    kept_.clear();  // before the I/O context they belong to
  }
  [[nodiscard]] int Port() const { return acceptor_.local_endpoint().port(); }
  [[nodiscard]] std::size_t Accepted() const {
    std::lock_guard guard(lock_);
    return kept_.size();
  }

private:
  void Accept() {
    acceptor_.async_accept([this](asio::error_code error, asio::ip::tcp::socket socket) {
      if (error) return;
      auto kept = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
      {
        std::lock_guard guard(lock_);
        kept_.push_back(kept);
      }
      onAccept_(kept);
      Accept();
    });
  }
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<asio::ip::tcp::socket>> kept_;
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{io_.get_executor()};
  asio::ip::tcp::acceptor acceptor_;
  OnAccept onAccept_;
  std::thread thread_;
};

}  // namespace zarn::test
