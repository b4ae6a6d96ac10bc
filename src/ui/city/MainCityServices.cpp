/*
 * Supplies the fallback behaviour of the main city's services. Each stand-alone default first
 * reports itself through Noted and then gives a neutral answer, so callers must cope with null,
 * empty and absent results. ShowHeader and OpenHeroInfo differ: they forward to UIManager and
 * report nothing.
 */
#include "ui/city/MainCityServices.h"

#include "shell/SeamRegistry.h"
#include "ui/UIManager.h"

namespace ZarnGameUI {

using ZarnDaemon::Seam;
using ZarnDaemon::SeamRegistry;

namespace {
void Noted() { SeamRegistry::DefaultUsed(Seam::MainCityServices); }
}  // namespace

void MainCityServices::SetMainSceneRoot(SceneObject*) { Noted(); }
void MainCityServices::ShowFloatingMenu() { Noted(); }
// The comma operator makes the report first and then returns its right-hand operand; the other
// one-line defaults with a result work the same way.
std::optional<int> MainCityServices::StoredSceneTheme() { return Noted(), std::nullopt; }
int MainCityServices::ServerHourOfDay() { return Noted(), 12; }
float MainCityServices::GlobalSettingValue(std::string_view) { return Noted(), 0.0f; }
std::vector<int> MainCityServices::FormationHeroIds() { return Noted(), std::vector<int>{}; }
std::optional<MainCityHero> MainCityServices::HeroOf(int) { return Noted(), std::nullopt; }
zarn::engine::SceneObject* MainCityServices::InstantiateModel(const std::string&) { return Noted(), nullptr; }
void MainCityServices::ReleaseModelBundle(const std::string&) { Noted(); }
void MainCityServices::ScaleModel(SceneObject&, float) { Noted(); }
// The callback runs before this call returns, so a caller must have its state ready beforehand. An
// empty callback is skipped, since invoking it would throw.
void MainCityServices::RequestRelaxObject(int, std::function<void(SceneObject*)> arrived) {
  Noted();
  if (arrived) arrived(nullptr);
}
void MainCityServices::ReturnToPool(SceneObject&) { Noted(); }
void MainCityServices::PrepareRelax(SceneObject&, SceneObject&) { Noted(); }
void MainCityServices::PlayRelax(SceneObject&) { Noted(); }
void MainCityServices::StopRelax(SceneObject&) { Noted(); }
void MainCityServices::SetSceneContentRendering(bool) { Noted(); }
void MainCityServices::ResetCamera(const zarn::engine::Transform&, float) { Noted(); }
bool MainCityServices::IsPointerOverUI() { return Noted(), false; }

void MainCityServices::ShowHeader() { UIManager::ShowHeader(); }
// The id is widened to 64 bits to select PanelParam's integer form explicitly.
void MainCityServices::OpenHeroInfo(int cid) {
  UIManager::ShowUIPanel("HeroInfoPanelNew", true, {PanelParam(static_cast<std::int64_t>(cid))});
}

}  // namespace ZarnGameUI
