/*
 * Reads one panel row by name and turns its raw cells into ready values: prefixed paths, resolved
 * sound ids and flags.
 */
#include "records/panels/PanelRecords.h"

#include "records/RecordRow.h"

#include "config/Configs.h"
#include "config/DescriptionFormatter.h"
#include "config/IndexMappers.h"

namespace ZarnGamePlay {

namespace {

constexpr int kDefaultShowAudio = 1003;
constexpr int kDefaultCloseAudio = 1004;
constexpr int kNoAudio = -1;

std::shared_ptr<const PanelItemData> ReadPanel(const std::string& name) {
  using M = PanelIndexMapper;
  const RecordRow row(Configs::Panel, name);
  auto d = std::make_shared<PanelItemData>();
  d->PanelName = name;
  d->Path = PanelItem::Prefix + row.Text(M::path);
  const std::string scenePath = row.Text(M::scenePath);
  // An empty scene path stays empty, so it can still be told from a set one; the prefix alone
  // would look like a path.
  d->ScenePath = scenePath.empty() ? scenePath : PanelItem::Prefix + scenePath;
  d->DarkAreaDesc = DescriptionFormatter::Instance().DescFormat("panel_darkAreaDesc_" + name);
  const int showAudio = row.Int(M::showAudio);
  const int closeAudio = row.Int(M::closeAudio);
  d->ShowAudioId = showAudio == 0 ? kDefaultShowAudio : showAudio;
  d->CloseAudioId = closeAudio == 0 ? kDefaultCloseAudio : closeAudio;
  // The flags test the raw cells: 0 gives id 1003 and true, -1 keeps id -1 and gives false.
  d->NeedShowAudio = showAudio != kNoAudio;
  d->NeedCloseAudio = closeAudio != kNoAudio;
  d->IsFullScreen = row.Int(M::isFullScreen) == 1;
  d->IsLua = row.Int(M::isLua) == 0;
  return d;
}

}  // namespace

PanelItem::PanelItem(const std::string& name) : ValueRecord(ReadPanel(name)) {}

}  // namespace ZarnGamePlay
