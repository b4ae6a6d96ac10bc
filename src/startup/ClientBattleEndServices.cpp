#include "startup/ClientBattleEndServices.h"

#include "platform/io/Json.h"
#include "platform/ui/DialogRecorder.h"
#include "shell/Audio.h"
#include "startup/Daemon.h"

namespace ZarnDaemon {

void ClientBattleEndServices::ShowUIPanel(const std::string& name, bool, const std::vector<zarn::io::Json>& parameters) {
  std::string text;
  for (const zarn::io::Json& value : parameters) text += (text.empty() ? "" : " ") + zarn::io::DumpJson(value);
  zarn::ui::DialogRecorder::Shown({name, std::move(text), {}});
}

void ClientBattleEndServices::ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& parameters) {
  ZarnGamePlay::LoggedGatewayDialogs().ShowTipPanel(name, parameters);
}

void ClientBattleEndServices::ShowConfirmDialog(ZarnGamePlay::ConfirmDialog dialog) {
  ZarnGamePlay::LoggedGatewayDialogs().ShowConfirCancelPanel(std::move(dialog));
}

void ClientBattleEndServices::StopBgMusic() {
  if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->StopBgMusic();
}

void ClientBattleEndServices::StopSoundEffect() {
  if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->StopSoundEffect();
}

}  // namespace ZarnDaemon
