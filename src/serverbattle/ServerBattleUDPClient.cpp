/*
 * Runs the connection to a battle room. CreatClient opens a transport and sends the signed connect
 * request. Incoming bodies are kept under a lock, moved to the main thread and handled there by
 * their "act" number, mostly by calls to the host. A check on each frame ends attempts and
 * connections that get no answer, stay incomplete or fall silent. Each room has its own number, so
 * bodies of an earlier room are dropped.
 */
#include "serverbattle/ServerBattleUDPClient.h"

#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"
#include "platform/io/Json.h"
#include "platform/io/NetService.h"
#include "serverbattle/PomeloUdpClient.h"
#include "serverbattle/ServerBattleRoomHost.h"
#include "shell/DoOnMainThread.h"
#include "shell/SceneBehaviourSimulator.h"

#include <atomic>
#include <charconv>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::io::Bytes;
using zarn::io::Json;
using Stage = ServerBattleUDPClient::BattleUDPStage;
using Act = ServerBattleUDPClient::BattleAction;
using TimePoint = std::chrono::steady_clock::time_point;

namespace {

// A report key: a battle time in whole milliseconds, as decimal text.
std::optional<std::int64_t> ReportKey(const std::string& key) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  // The whole text must be a number and not negative, so "12a" and "-5" are refused. This range is
  // wider than the int of the report timeline: a key above 2147483647 passes here and is refused
  // there.
  if (key.empty() || ec != std::errc() || end != key.data() + key.size() || value < 0) return std::nullopt;
  return value;
}

// An array whose elements 0 (report id) and 1 (kind) are integers.
bool IsRecord(const Json& record) {
  // The size is tested before the elements are read, so a shorter array is refused without being
  // indexed.
  return record.is_array() && record.size() >= 2 && record[0].is_number_integer() && record[1].is_number_integer();
}

// The "report" member of a message: an object of report key to array of
// records, within the caps. Gives null and logs when it is not.
const Json* CheckedReport(const Json& message, Act act) {
  const Json* report = zarn::io::JsonMember(message, "report");
  const char* why = nullptr;
  if (!report || !report->is_object()) why = "has no \"report\" object";
  else if (report->size() > ServerBattleUDPClient::kMaxReportKeys) why = "has too many report keys";
  else
    for (const auto& [key, records] : report->items()) {
      if (!ReportKey(key)) why = "has a report key that is not a time in milliseconds";
      else if (!records.is_array()) why = "has a report batch that is not an array";
      else if (records.size() > ServerBattleUDPClient::kMaxRecordsPerKey) why = "has too many records under one key";
      else
        for (const Json& record : records)
          if (!IsRecord(record)) why = "has a record that is not an array with an integer id and kind";
      // One bad batch condemns the whole message. Its users can therefore read keys and the first
      // two elements of each record without checking again.
      if (why) break;
    }
  if (!why) return report;
  Log::Error("battle room: message act {} {}; it is not handled", static_cast<int>(act), why);
  return nullptr;
}

// The record kind by which InitialData recognises that the last part has arrived.
constexpr std::int64_t kPrepareInitialDataComplete = 98;

}  // namespace

// The state lives in a shared object so that queued actions and network callbacks can hold weak
// references and find out that the client is gone.
struct ServerBattleUDPClient::Impl : std::enable_shared_from_this<ServerBattleUDPClient::Impl> {
  // Never null: SetHost puts a default host in place of a null one, so the handlers call it
  // unchecked.
  std::shared_ptr<ServerBattleRoomHost> host = std::make_shared<ServerBattleRoomHost>();
  // Borrowed from the caller and preferred over ownService, which is made only when this one is
  // null.
  zarn::io::NetService* service = nullptr;
  std::unique_ptr<zarn::io::NetService> ownService;
  Clock clock;

  std::atomic<Stage> stage{Stage::None};
  std::shared_ptr<PomeloUdpClient> udpClient;
  // Bumped by every CreatClient: bodies of an older room are not kept.
  std::atomic<std::uint64_t> room{0};
  std::mutex buffersLock;
  std::vector<Bytes> buffers;  // guarded by buffersLock
  std::optional<Json> connectReply;
  // The room refused this connection: its initial data belongs to no battle.
  bool refused = false;
  bool checking = false;
  TimePoint lastSignalCheck{};
  TimePoint connectingSince{};
  // The time at which a datagram was last noticed, or the time of the connect reply; the silence
  // check measures from here.
  TimePoint lastHeard{};
  TimePoint connectedSince{};
  bool initialDataComplete = false;
  std::uint64_t datagramsSeen = 0;

  Impl() { buffers.reserve(20); }

  TimePoint Now() const { return clock ? clock() : std::chrono::steady_clock::now(); }

  void Keep(std::uint64_t fromRoom, Bytes body) {
    {
      // Checked under the lock that CreatClient bumps the room under.
      std::lock_guard guard(buffersLock);
      // A body of room 3 that arrives after CreatClient has moved on to room 4 is dropped here.
      if (fromRoom != room.load()) return;
      buffers.push_back(std::move(body));
    }
    QueueDispatch();
  }

  void QueueDispatch() {
    // The queued action holds only a weak reference, so it does nothing if the client is destroyed
    // before the main thread gets to it.
    ZarnDaemon::DoOnMainThread::EnqueueToMainThread([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->Dispatch();
    });
  }

  // Takes every kept body at once; the actions queued for the others find none.
  void Dispatch() {
    std::vector<Bytes> bodies;
    {
      std::lock_guard guard(buffersLock);
      // The swap holds the lock only for a moment, so the network side can go on adding bodies
      // while these are handled.
      bodies.swap(buffers);
    }
    const std::uint64_t from = room.load();
    for (const Bytes& body : bodies) {
      if (room.load() != from) return;  // a handler opened another room: the rest belonged to the old one
      // Caught for each body, so one that throws does not take the following ones with it.
      try {
        Handle(body);
      } catch (const std::exception& e) {
        Log::Error("battle room: a message could not be handled: {}", e.what());
      }
    }
  }

  void Handle(const Bytes& body) {
    std::string error;
    auto parsed = zarn::io::ParseJson(zarn::io::AsText(body), &error);
    if (!parsed) return Log::Error("battle room: a message of {} bytes is not JSON: {}", body.size(), error);
    const Json& message = *parsed;
    if (!message.is_object()) return Log::Error("battle room: a message is not a JSON object");
    const auto code = zarn::io::JsonMemberAs<int>(message, "act");
    if (!code) return Log::Error("battle room: a message has no integer \"act\"");
    const Act act = static_cast<Act>(*code);
    switch (act) {
      case Act::StartupConnect: return ConnectReply(message);
      case Act::LoadingProgress: return host->PostScriptEvent(42, message);
      case Act::CountDown: return host->StartBattleCountDown();
      case Act::BattleReport: return Reports(message);
      case Act::UpdateBossHP: return host->PostScriptEvent(82, message);
      case Act::AllianceBossMsg: return host->PostScriptEvent(84, message);
      case Act::PrepareInitialData: return InitialData(message);
      case Act::BattleStatisticData: return host->PostScriptEvent(85, message);
      case Act::Surrender: return host->PostScriptEvent(86, message);
      case Act::PlayAgain: return host->ShowTipPanel("PlayAgainBattleTipPanel", {});
      case Act::AutoBattle: return AutoBattle(message);
      case Act::None: case Act::MoveAround: case Act::CastSkill: case Act::ClickActor: case Act::ReviveActor:
      case Act::CancelSKill: case Act::Disconnect:
        return;  // the client's own commands: nothing to do when the room sends them
    }
    Log::Warning("battle room: a message with the unknown act {} is ignored", *code);
  }

  // Result 0 accepts, 1 to 4 refuse with a tip of their own, and other values are only logged. The
  // stage moves on only when the reply is accepted; otherwise it stays Connecting until the
  // time-out in OnFrame.
  void ConnectReply(const Json& message) {
    const auto res = zarn::io::JsonMemberAs<int>(message, "res");
    host->SetLoadingCircle(false);
    if (!res) return Log::Error("battle room: the connect reply has no integer \"res\"");
    if (*res == 0) {
      const auto areaStage = zarn::io::JsonMemberAs<int>(message, "areaStage");
      // A reply without a report is acceptable; one whose report is present but malformed is not.
      const bool reportOk = !zarn::io::JsonMember(message, "report") || CheckedReport(message, Act::StartupConnect);
      if (areaStage && reportOk) {
        connectReply = message;
        refused = false;
        // Reply, stage and times are all set before the host is told, so a host that asks the
        // client during OnConnectAccepted sees the connected state.
        stage = Stage::Connected;
        lastHeard = connectedSince = Now();
        host->OnConnectAccepted(*connectReply, *areaStage);
        return;
      }
      // Taken as a refusal: the stage stays Connecting and the time-out ends the attempt.
      Log::Error("battle room: the connect reply accepts without an integer \"areaStage\" or with a malformed report");
      refused = true;
      return host->ShowTipPanel("TextTipsPanel", "startupConnectUDPResult1");
    }
    if (*res >= 1 && *res <= 4) {
      refused = true;
      // Result 3, for example, shows the text "startupConnectUDPResult3".
      return host->ShowTipPanel("TextTipsPanel", "startupConnectUDPResult" + std::to_string(*res));
    }
    Log::Warning("battle room: the connect reply has the unknown result {}", *res);
  }

  void Reports(const Json& message) {
    const Json* report = CheckedReport(message, Act::BattleReport);
    if (!report) return;
    // All batches are stored before the first key moves the clock, so the timeline can run a batch
    // as soon as its time is due.
    host->ManagermentBattleReports(*report);
    // CheckedReport has already parsed each key, so this optional has a value.
    for (const auto& [key, records] : report->items()) host->HandleBattleInfoEvents(static_cast<float>(*ReportKey(key)));
  }

  // Collects the initial data, which can come in several parts, into the report of the kept
  // connect reply. The host gets the merged reply once a part contains the completing record.
  void InitialData(const Json& message) {
    if (refused) return Log::Warning("battle room: initial data of a room that refused the connection is ignored");
    const Json* part = CheckedReport(message, Act::PrepareInitialData);
    if (!part) return;
    if (!connectReply) {
      connectReply = message;
    } else {
      // A kept reply without a report object has nothing to merge with, so the part becomes its
      // report as a whole.
      Json* kept = connectReply->is_object() && connectReply->contains("report") ? &(*connectReply)["report"] : nullptr;
      if (kept && !kept->is_object()) kept = nullptr;
      if (!kept) {
        (*connectReply)["report"] = *part;
      } else {
        // Checked whole before anything is merged, so a refused part leaves the kept data as it was.
        std::size_t newKeys = 0;
        // This pass only counts. With keys 0 and 100 kept, a part with 100 and 200 adds one new
        // key, making three. Records under the shared key 100 are added up against the cap per
        // key.
        for (const auto& [key, records] : part->items()) {
          auto at = kept->find(key);
          if (at == kept->end()) ++newKeys;
          else if (!at->is_array() || at->size() + records.size() > kMaxRecordsPerKey)
            return Log::Error("battle room: the initial data under key {} would exceed {} records; the part is refused", key,
                              kMaxRecordsPerKey);
        }
        if (kept->size() + newKeys > kMaxReportKeys)
          return Log::Error("battle room: the initial data would exceed {} report keys; the part is refused", kMaxReportKeys);
        for (const auto& [key, records] : part->items()) {
          Json& into = (*kept)[key];
          // operator[] creates a null value for a new key, which has to become an array before
          // records are appended.
          if (into.is_null()) into = Json::array();
          for (const Json& record : records) into.push_back(record);
        }
      }
    }
    bool complete = false;
    // Only the first record of each batch in this part is looked at, so the completing record
    // counts only in that place.
    for (const auto& [key, records] : part->items())
      if (!records.empty() && records[0][1].get<std::int64_t>() == kPrepareInitialDataComplete) complete = true;
    if (!complete) return;
    initialDataComplete = true;
    host->InitialDataComplete(*connectReply);
  }

  void AutoBattle(const Json& message) {
    const auto uid = zarn::io::JsonMemberAs<int>(message, "uid");
    const auto hosting = zarn::io::JsonMemberAs<int>(message, "backgroundHosting");
    if (!uid || !hosting) return Log::Error("battle room: an automatic-battle message without integer \"uid\" and \"backgroundHosting\"");
    // The message can concern another player; only one with the own id changes the display. The
    // value 1 switches it on, and any other integer switches it off.
    if (*uid == host->PlayerUid()) host->SetAutoBattleState(*hosting == 1);
  }
};

ServerBattleUDPClient& ServerBattleUDPClient::Instance() {
  static ServerBattleUDPClient instance;  // made once, thread-safe
  return instance;
}

ServerBattleUDPClient::ServerBattleUDPClient() : impl_(std::make_shared<Impl>()) {}

ServerBattleUDPClient::~ServerBattleUDPClient() {
  // Ends the connection while the host is still there, because DisConnect also hides the waiting
  // circle through it.
  DisConnect();
  // Needed besides DisConnect, which returns early without a client and then leaves the
  // subscription alone.
  DisableUDPSignalCheck();
  // An own I/O thread ends here, after the hand-over it may be running, so the
  // last reference to the state is never dropped on that thread.
  impl_->ownService.reset();
}

void ServerBattleUDPClient::SetHost(std::shared_ptr<ServerBattleRoomHost> host) {
  impl_->host = host ? std::move(host) : std::make_shared<ServerBattleRoomHost>();
}
// Only the pointer is kept, so the service must outlive its use here. A change takes effect at the
// next CreatClient.
void ServerBattleUDPClient::SetNetService(zarn::io::NetService* service) { impl_->service = service; }
void ServerBattleUDPClient::SetClock(Clock clock) { impl_->clock = std::move(clock); }

// Drops the old room and its waiting bodies, then starts a new transport. The connect request is
// not sent here but in the callback that runs once the transport is ready.
void ServerBattleUDPClient::CreatClient(std::int64_t roomId, const std::string& host, int port, const std::string& secretCode,
                                        int missionId) {
  Impl& s = *impl_;
  s.stage = Stage::None;
  std::uint64_t room = 0;
  {
    std::lock_guard guard(s.buffersLock);
    // Number and buffer change under one lock, so no body of the old room can slip in after the
    // buffer is cleared.
    room = ++s.room;
    s.buffers.clear();
  }
  s.datagramsSeen = 0;
  s.refused = s.initialDataComplete = false;
  // Comes after the new number is set, so bodies that the old transport still delivers while
  // closing are already refused.
  DisConnect();
  if (!s.service && !s.ownService)
    s.ownService = std::make_unique<zarn::io::NetService>([](std::function<void()> action) { action(); });
  zarn::io::NetService& service = s.service ? *s.service : *s.ownService;
  s.udpClient = std::make_shared<PomeloUdpClient>();
  PomeloUdpClient* client = s.udpClient.get();
  const auto connected = [this, client, roomId, secretCode, missionId] {
    Impl& s = *impl_;
    s.stage = Stage::Connecting;
    // Both intervals start here, so the connect time-out does not include the time the transport
    // took to get ready.
    s.connectingSince = s.lastSignalCheck = s.Now();
    s.host->SetLoadingCircle(true);
    const int uid = s.host->PlayerUid();
    // The room gets a digest of player id, room id and secret code joined by "::". Player 5 in
    // room 12 with the code "abc" gives the MD5 of "5::12::abc" in hex. Order and separators must
    // match what the room computes.
    const std::string signedText = std::to_string(uid) + "::" + std::to_string(roomId) + "::" + secretCode;
    Json request = Json::object();
    request["act"] = static_cast<int>(Act::StartupConnect);
    request["uid"] = uid;
    request["id"] = roomId;
    request["mid"] = missionId;
    request["sig"] = zarn::io::Md5Hex(zarn::io::AsBytes(signedText));
    client->send(request);
    EnableUDPSignalCheck();
  };
  // The callback carries the number of its own room, which lets Keep tell late bodies from current
  // ones.
  client->InitClient(service, host, port, connected, [weak = std::weak_ptr<Impl>(impl_), room](Bytes body) {
    if (auto self = weak.lock()) self->Keep(room, std::move(body));
  });
}

// Closes the transport, ends the frame check and hides the waiting circle; without a client it
// does nothing, so repeated calls are harmless. The stage is left as it is, and callers that need
// another one set it themselves.
void ServerBattleUDPClient::DisConnect() {
  Impl& s = *impl_;
  if (!s.udpClient) return;
  s.udpClient->disconnect();
  s.udpClient.reset();
  DisableUDPSignalCheck();
  s.host->SetLoadingCircle(false);
}

void ServerBattleUDPClient::EnableUDPSignalCheck() {
  // Drops an earlier subscription first, so that OnFrame does not run twice in a frame.
  DisableUDPSignalCheck();
  impl_->checking = true;
  ZarnDaemon::SceneBehaviourSimulator::Subscribe(impl_.get(), [weak = std::weak_ptr<Impl>(impl_), this] {
    // The callback also captures this, so it must see that the shared state is still alive before
    // it touches the client.
    if (weak.lock()) OnFrame();
  });
}

void ServerBattleUDPClient::DisableUDPSignalCheck() {
  if (!impl_->checking) return;
  impl_->checking = false;
  ZarnDaemon::SceneBehaviourSimulator::Unsubscribe(impl_.get());
}

void ServerBattleUDPClient::SendLoadingProgress(int progress) {
  if (!impl_->udpClient) return;
  Json message = Json::object();
  message["act"] = static_cast<int>(Act::LoadingProgress);
  message["progress"] = progress;
  impl_->udpClient->send(message);
}

void ServerBattleUDPClient::SendAct(const Json& message) {
  if (!impl_->udpClient) return;
  impl_->udpClient->send(message);
}

// Tagged with the current room number, so a body handed in this way passes the check in Keep
// unless a new room is opened at that moment.
void ServerBattleUDPClient::HandleProtocolCallBack(Bytes buffer) { impl_->Keep(impl_->room.load(), std::move(buffer)); }

void ServerBattleUDPClient::HandleProtocol() { impl_->QueueDispatch(); }

void ServerBattleUDPClient::GiveUpBattle() { impl_->host->BackUIPanel(); }

// Watches the connection by stage. Connecting has a time limit for the reply, and Connected has
// one for the initial data and one for silence. Each ending disconnects first and returns, so only
// one dialog comes up.
void ServerBattleUDPClient::OnFrame() {
  Impl& s = *impl_;
  if (!s.udpClient) return;
  const TimePoint now = s.Now();
  if (now - s.lastSignalCheck >= kUdpSignalCheckInterval) {
    s.lastSignalCheck = now;
    s.udpClient->UDPSignalCheck();
  }
  // A refused connection ends here too, because a refusal leaves the stage at Connecting.
  if (s.stage == Stage::Connecting && now - s.connectingSince >= UDP_CONNECT_TIMEOUT) {
    Log::Warning("battle room: no connect reply within {} s", UDP_CONNECT_TIMEOUT.count());
    DisConnect();
    s.host->Request("connector.battleHandler.leaveRoom");
    if (s.host->InTeam()) s.host->Request("connector.teamHandler.leaveTeam");
    s.host->ShowConfirmDialog("server_battle_timeout", [weak = std::weak_ptr<Impl>(impl_), this] {
      if (weak.lock()) GiveUpBattle();
    });
    return;
  }
  // Counted from the connect reply and not from the last datagram, so a room that keeps sending
  // but never completes its data is left as well.
  if (s.stage == Stage::Connected && !s.initialDataComplete && now - s.connectedSince >= kInitialDataTimeout) {
    Log::Warning("battle room: the initial data did not complete within {} s of the connect reply; the room is left",
                 kInitialDataTimeout.count());
    DisConnect();
    // DisConnect does not touch the stage, so without this line it would still read Connected
    // after the room was left.
    s.stage = Stage::None;
    s.host->Request("connector.battleHandler.leaveRoom");
    if (s.host->InTeam()) s.host->Request("connector.teamHandler.leaveTeam");
    s.host->ShowConfirmDialog("server_battle_timeout", [weak = std::weak_ptr<Impl>(impl_)] {
      if (auto self = weak.lock()) self->host->LeaveLoadingBattle();
    });
    return;
  }
  if (s.stage == Stage::Connected) {
    // The pointer belongs to the client that DisConnect releases, so it is not used after either
    // DisConnect below. A missing transport counts as closed.
    const AsyncClient* transport = s.udpClient->asyncClient();
    // The transport closed itself (its queue overflowed, or its socket
    // failed): the connection is lost now, not after the silence below.
    if (const UdpNetWorkState state = transport ? transport->netWorkState() : UdpNetWorkState::CLOSED;
        state != UdpNetWorkState::CONNECTED && state != UdpNetWorkState::CONNECTING) {
      Log::Warning("battle room: the room's transport closed (state {}); the connection is closed", static_cast<int>(state));
      DisConnect();
      s.host->ShowReconnectDialog();
      return;
    }
    // A connected room is taken to send something at least every 10 s (its
    // reports, its acknowledgements, the repeats of what the client has not
    // acknowledged). A room that has everything acknowledged and nothing to
    // report may stay quiet longer; such a room is closed here as silent.
    const std::uint64_t datagrams = transport ? transport->DatagramsReceived() : 0;
    // Any new datagram counts as a sign of life, even one that brings no message for the handlers.
    if (datagrams != s.datagramsSeen) {
      s.datagramsSeen = datagrams;
      s.lastHeard = now;
    } else if (now - s.lastHeard >= kRoomSilenceTimeout) {
      Log::Warning("battle room: the room has been silent for {} s; the connection is closed", kRoomSilenceTimeout.count());
      DisConnect();
      s.host->ShowReconnectDialog();
    }
  }
}

ServerBattleUDPClient::BattleUDPStage ServerBattleUDPClient::CurrentUDPStage() const noexcept { return impl_->stage; }
void ServerBattleUDPClient::SetCurrentUDPStage(BattleUDPStage stage) noexcept { impl_->stage = stage; }
PomeloUdpClient* ServerBattleUDPClient::UdpClient() const noexcept { return impl_->udpClient.get(); }
// Null until a reply or initial data has been kept. The pointer leads into the client's own copy,
// whose content changes as parts are merged or a new reply is accepted.
const Json* ServerBattleUDPClient::ConnectReply() const noexcept { return impl_->connectReply ? &*impl_->connectReply : nullptr; }

}  // namespace ZarnServerBattle
