#pragma once
// The single owner of the battle-room connection. CreatClient opens a room
// and sends the signed connect request (act 1, always message 1); a per-frame
// check, on the steady clock the client is given, repeats unacknowledged
// messages every second, gives up a room that has not accepted within 20 s
// (leave the room and the team, the time-out dialog), and, once connected,
// closes a room silent for 10 s, or at once one whose transport closed
// itself, and offers the reconnect dialog. An accepted room whose initial
// data has not completed within 20 s of the connect reply is left (leave the
// room and the team, the time-out dialog, whose confirm leaves the battle's
// loading) rather than keeping the loading screen up for ever. After a refusal the room's initial
// data is ignored: it belongs to no accepted battle. Message
// bodies arrive on the receive thread and are dispatched on the main thread
// by their "act", one by one: a body that is not a JSON object with an
// integer "act", or whose members are malformed, is logged and skipped.
//
// Counts from the room are capped: a report holds at most kMaxReportKeys keys
// and kMaxRecordsPerKey records a key, and the merged initial data as much;
// a part that would go beyond is refused whole.
//
// Timers run on real time, also while the game is paused or runs at another
// time scale, because the room's own clock does.
#include "platform/io/Bytes.h"
#include "platform/io/JsonFwd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zarn::io {
class NetService;
}

namespace ZarnServerBattle {

class PomeloUdpClient;
class ServerBattleRoomHost;

class ServerBattleUDPClient {
public:
  enum class BattleUDPStage { None = 0, Connecting = 1, Connected = 2 };
  enum class BattleAction {
    None = 0, StartupConnect = 1, LoadingProgress = 2, CountDown = 3, BattleReport = 4, MoveAround = 5, CastSkill = 6,
    ClickActor = 7, UpdateBossHP = 8, AllianceBossMsg = 9, ReviveActor = 10, PrepareInitialData = 11,
    BattleStatisticData = 12, Surrender = 13, CancelSKill = 14, PlayAgain = 15, AutoBattle = 16, Disconnect = 99,
  };
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::seconds kUdpSignalCheckInterval{1};
  static constexpr std::chrono::seconds UDP_CONNECT_TIMEOUT{20};
  static constexpr std::chrono::seconds kRoomSilenceTimeout{10};
  static constexpr std::chrono::seconds kInitialDataTimeout{20};
  static constexpr std::size_t kMaxReportKeys = 4096;
  static constexpr std::size_t kMaxRecordsPerKey = 4096;

  // The game's instance, made on first use.
  static ServerBattleUDPClient& Instance();

  // Tests make their own.
  ServerBattleUDPClient();
  ~ServerBattleUDPClient();
  ServerBattleUDPClient(const ServerBattleUDPClient&) = delete;
  ServerBattleUDPClient& operator=(const ServerBattleUDPClient&) = delete;

  // Null: the doing-nothing default.
  void SetHost(std::shared_ptr<ServerBattleRoomHost> host);
  // The I/O service of the room sockets; null: one of the client's own, made
  // when the first room opens. The service's executor must run actions at
  // once (its thread is the receive thread).
  void SetNetService(zarn::io::NetService* service);
  // Null: the steady clock.
  void SetClock(Clock clock);

  void CreatClient(std::int64_t roomId, const std::string& host, int port, const std::string& secretCode, int missionId);
  void DisConnect();
  void EnableUDPSignalCheck();
  void DisableUDPSignalCheck();
  void SendLoadingProgress(int progress);
  // Sends a player's command (a message with its "act" code) to the room;
  // nothing without a room.
  void SendAct(const zarn::io::Json& message);
  // Any thread: keeps one received body and asks for a main-thread dispatch.
  void HandleProtocolCallBack(zarn::io::Bytes buffer);
  // Any thread: queues the dispatch of every kept body on the main thread.
  void HandleProtocol();
  // The time-out dialog's confirm action.
  void GiveUpBattle();
  // The per-frame check (registered by EnableUDPSignalCheck).
  void OnFrame();

  [[nodiscard]] BattleUDPStage CurrentUDPStage() const noexcept;
  void SetCurrentUDPStage(BattleUDPStage stage) noexcept;
  // Null when no room is open.
  [[nodiscard]] PomeloUdpClient* UdpClient() const noexcept;
  // The kept connect reply with the initial data merged in; null before one.
  [[nodiscard]] const zarn::io::Json* ConnectReply() const noexcept;

  struct Impl;

private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace ZarnServerBattle
