/*
 * Gives the panel manager neutral answers: false, an empty list or text, or no action. Each
 * default reports to the seam registry through Noted before it returns.
 */
#include "ui/UIManagerServices.h"

#include "shell/SeamRegistry.h"

namespace ZarnGameUI {

using ZarnDaemon::Seam;
using ZarnDaemon::SeamRegistry;

namespace {
void Noted() { SeamRegistry::DefaultUsed(Seam::UIManagerServices); }
}  // namespace

// The comma operator calls Noted first and then yields the value on its right, which keeps report
// and answer in one statement.
bool UIManagerServices::IsLowMemoryDevice() { return Noted(), false; }
void UIManagerServices::PlayAudio(int) { Noted(); }
void UIManagerServices::ResumeAudio() { Noted(); }
bool UIManagerServices::HasMainCity() { return Noted(), false; }
void UIManagerServices::SetMainCityEnvironment(bool) { Noted(); }
bool UIManagerServices::BackKeyToBattlePanel() { return Noted(), false; }
std::vector<int> UIManagerServices::LoadingBackgrounds() { return Noted(), std::vector<int>{}; }
std::string UIManagerServices::LoadingTip() { return Noted(), std::string(); }
void UIManagerServices::ToggleFloatingMenu(bool) { Noted(); }
bool UIManagerServices::IsEnglishLanguage() { return Noted(), false; }

}  // namespace ZarnGameUI
