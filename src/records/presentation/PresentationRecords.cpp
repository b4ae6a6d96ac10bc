/*
 * Builds the records for floating battle numbers, items flying to the HUD, sounds and stories. The
 * field lists are private to this source, and each constructor passes its own to ReadRecord with
 * the matching table. Three records are complete after that; a story also needs a callback to put
 * together its template path.
 */
#include "records/presentation/PresentationRecords.h"

#include "records/FieldTable.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace {

// ItemID is the id the row was read with, whereas the sound and story lists take it from the id
// cell.
constexpr std::tuple kBattleFloating{
    Id("ItemID", &BattleFloatingItemData::ItemID),
    Cell("Format", &BattleFloatingItemData::Format, &BattleFloatingIndexMapper::format),
    Cell("FontSize", &BattleFloatingItemData::FontSize, &BattleFloatingIndexMapper::fontSize),
};

constexpr std::tuple kFlyToUI{
    Id("ItemID", &FlyToUIItemData::ItemID),
    Cell("FlyTargetType", &FlyToUIItemData::FlyTargetType, &ItemFlyToUiIndexMapper::flyTargetType),
    Cell("Icon", &FlyToUIItemData::Icon, &ItemFlyToUiIndexMapper::icon),
};

constexpr std::tuple kAudio{
    Cell("ItemID", &AudioItemData::ItemID, &AudioIndexMapper::id),
    Cell("Path", &AudioItemData::Path, &AudioIndexMapper::path),
};

// TemplateURL is only declared here, because the url cell lacks the folder that the constructor
// puts before it. IsCanSkip stays an int, not a bool.
constexpr std::tuple kStory{
    Cell("ItemID", &StoryItemData::ItemID, &StoryBaseIndexMapper::id),
    Cell("Title", &StoryItemData::Title, &StoryBaseIndexMapper::title),
    Derived("TemplateURL", &StoryItemData::TemplateURL),
    Cell("IsCanSkip", &StoryItemData::IsCanSkip, &StoryBaseIndexMapper::canSkip),
};

}  // namespace

BattleFloatingItem::BattleFloatingItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::BattleFloating, id, kBattleFloating)) {}
FlyToUIItem::FlyToUIItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::ItemFlyToUi, id, kFlyToUI)) {}
AudioItem::AudioItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::Audio, id, kAudio)) {}
StoryItem::StoryItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::StoryBase, id, kStory, [](const RecordRow& row, DataType& d) {
        // A url cell of "intro" gives "ZarnTemplates/Story/intro", so the cell must not repeat the
        // folder.
        d.TemplateURL = "ZarnTemplates/Story/" + row.Text(StoryBaseIndexMapper::url);
      })) {}

}  // namespace ZarnGamePlay
