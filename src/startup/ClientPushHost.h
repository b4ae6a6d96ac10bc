#pragma once
// The push handlers' host in the running client: the scene change's progress
// decides whether a match push is held, and every completed scene load (the
// loading panel closing) releases the held pushes unless a server-run battle
// is pending; the scripts' push functions go through the Lua host. Lives
// while it is installed; main thread only.
#include "net/push/PushServices.h"

namespace ZarnDaemon {

class ClientPushHost final : public ZarnGamePlay::PushHost {
public:
  ClientPushHost();
  ~ClientPushHost() override;
  ClientPushHost(const ClientPushHost&) = delete;
  ClientPushHost& operator=(const ClientPushHost&) = delete;

  // The scene change's CurrentProgress; 0 without a scene change.
  [[nodiscard]] float SceneLoadProgress() override;
  // The battle coordinator forgets the team and instance-room data.
  void ResetTeamInfo() override;
  // The scripts' push functions through the Lua host: "RegisterListenerForLua",
  // and "ExcutePomeloListenerCallback" with the route's name and the message.
  void CallScript(const std::string& function, const ZarnNotification::ScriptArgs* args) override;
};

}  // namespace ZarnDaemon
