// The main-thread queue for the scripts. A queued script function is held by
// a registry reference until its action has run (or the queue is cleared),
// then released.
#include "shell/bindings/BindingAreas.h"

#include "platform/script/Class.h"
#include "shell/DoOnMainThread.h"

namespace ShellBindings {

using ZarnDaemon::DoOnMainThread;

void RegisterMainThread(lua_State* L) {
  zarn::script::Class<DoOnMainThread>(L, "ZarnDaemon", "DoOnMainThread")
      .StaticMethod("EnqueueToMainThread", &DoOnMainThread::EnqueueToMainThread)  // nil is ignored
      .StaticMethod("ClearThread", &DoOnMainThread::ClearThread)
      .StaticMethod("OnFrame", &DoOnMainThread::RunQueuedActions);
}

}  // namespace ShellBindings
