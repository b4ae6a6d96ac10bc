// The account-wide bonuses of the player's artifacts and of the suit parts
// inserted in them: one array per artifact and their total, the star-soul and
// suit-group totals, the suit-group rows that grant skills, and the previews
// of the upgrade panels.
#include "battle/heroes/AttributeMaps.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/PlayerDataReads.h"
#include "battle/heroes/SettingValue.h"
#include "records/artifacts/ArtifactRecords.h"
#include "records/equipment/EquipmentRecords.h"

#include <optional>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::JsonNode;

namespace {

constexpr int kStageMaps = 4;  // StrengthOne to StrengthFour

// Callers append further keys, such as "&&evolution", to reach inside the entry.
std::string ArtifactPath(int artifactId) { return "user_artifact&&" + std::to_string(artifactId); }

// Null for an unknown quality, including the -1 that stands for a missing one; the part then gives
// only its attribute rows. The pointer leads into the record, so the record must outlive its use.
const TableObject<float>* QualityMap(const SuitPartItemData& part, int quality) {
  switch (quality) {
    case 0: return &part.NormalAttribute;
    case 1: return &part.GoodAttribute;
    case 2: return &part.GreatAttribute;
    case 3: return &part.PerfectAttribute;
    default: return nullptr;
  }
}

// The star, level and stage of an artifact's entry; none (logged) when the
// entry lacks one of them.
struct ArtifactState {
  int id = 0, star = 0, level = 0, stage = 0;
};

// The entry's "level" is a list of level and stage: [12, 3] is level 12 at stage 3.
std::optional<ArtifactState> ReadArtifactState(const JsonNode& data) {
  if (!data.IsObject()) {
    Log::Warning("artifact entry is not an object; skipped");
    return std::nullopt;
  }
  const auto id = JsonInt(data.Get("artifactId"));
  const auto star = JsonInt(data.Get("star"));
  const JsonNode level = data.Get("level");
  // A list that is too short is read as missing, so it ends in the same check as an absent field.
  const auto l = JsonInt(level && level.Size() >= 2 ? level.At(0) : JsonNode::Missing());
  const auto s = JsonInt(level && level.Size() >= 2 ? level.At(1) : JsonNode::Missing());
  if (!id || !star || !l || !s) {
    Log::Warning("artifact entry without artifactId, star and level with stage; skipped");
    return std::nullopt;
  }
  return ArtifactState{*id, *star, *l, *s};
}

// The star item at position (star - 1) of the artifact's star list; none
// (logged) outside the list or when the record cannot be read.
std::optional<ArtifactStarItem> StarItemOf(const ArtifactItem& artifact, int star) {
  const std::vector<int>& stars = artifact->Star;
  // Stars count from 1, so star 3 reads position 2; the check has to come before the subscript.
  if (star < 1 || star > static_cast<int>(stars.size())) {
    Log::Warning("artifact {} has no star {}; its star growth is left out", artifact->ItemID, star);
    return std::nullopt;
  }
  return FindRecord<ArtifactStarItem>(&StaticConfigManager::GetArtifactStarItemByItemID, stars[star - 1], "artifact star");
}

}  // namespace

// Both stores are emptied before the player data is read, so missing data leaves zeros and an
// artifact that is gone from the data leaves no share. The panel total is not refreshed here.
void BattleAttributeManager::CalculateAllArtifactAttributes() {
  ZeroAttributes(ArtifactAttributes);
  EachArtifactAttribute.clear();
  const JsonNode artifacts = ReadUserData("user_artifact");
  if (!artifacts) return;
  for (const JsonNode& entry : JsonEntries(artifacts)) CalculateSingleArtifactAttrbute(entry);
  // Summed from the map after the loop, not entry by entry, so an id that occurs twice counts
  // once, with its last computed values.
  for (const auto& [id, array] : EachArtifactAttribute)
    for (int i = 0; i < kAttributesCount; ++i) AddAttribute(*ArtifactAttributes, i, AttributeAt(*array, i));
}

// The entry and the artifact record are checked before anything stored is touched, so a failure
// keeps the old array and group rows. StrengthArtifactAttribute depends on this.
void BattleAttributeManager::CalculateSingleArtifactAttrbute(const JsonNode& data) {
  const auto state = ReadArtifactState(data);
  if (!state) return;
  const auto artifact = FindRecord<ArtifactItem>(&StaticConfigManager::GetArtifactItemByItemID, state->id, "artifact");
  if (!artifact) return;
  // A missing star item is no failure: evolution and suit parts are still computed.
  const auto star = StarItemOf(*artifact, state->star);
  // For a new id the subscript inserts a null array, hence the check. An existing array is zeroed
  // in place and stays the same object.
  AttributeArray& array = EachArtifactAttribute[state->id];
  if (array) ZeroAttributes(array);
  else array = MakeAttributeArray();
  GroupRows& groups = ArtifactStarSoulGroup[state->id];
  groups.clear();
  ComputeArtifact(*artifact, star ? &*star : nullptr, state->level, state->stage, *array, &groups);
  // An artifact that grants no skill keeps no empty list.
  if (groups.empty()) ArtifactStarSoulGroup.erase(state->id);
}

// Swaps one share within the total: with a total of 500 and a share that grows from 120 to 150,
// 500 - 120 + 150 = 530. The other artifacts are not recomputed.
void BattleAttributeManager::StrengthArtifactAttribute(int artifactId) {
  const JsonNode data = ReadUserData(ArtifactPath(artifactId));
  if (!data) {
    Log::Warning("artifact {} is not in the player data; its share is left as it is", artifactId);
    return;
  }
  const auto share = EachArtifactAttribute.find(artifactId);
  // The old share must come off before the recomputation, which overwrites this same array in
  // place.
  if (share != EachArtifactAttribute.end())
    for (int i = 0; i < kAttributesCount; ++i) AddAttribute(*ArtifactAttributes, i, -AttributeAt(*share->second, i));
  CalculateSingleArtifactAttrbute(data);
  // An entry that could not be computed keeps its old share.
  const auto updated = EachArtifactAttribute.find(artifactId);
  // Searched again because an artifact computed for the first time had no entry before the call.
  if (updated != EachArtifactAttribute.end())
    for (int i = 0; i < kAttributesCount; ++i) AddAttribute(*ArtifactAttributes, i, AttributeAt(*updated->second, i));
  // Comes last because the panel total is built from ArtifactAttributes.
  RefreshPanelTeamAttributes();
}

std::vector<float> BattleAttributeManager::GetNextLevelArtifactAttribute(int artifactId) { return PreviewArtifact(artifactId, 1, 0); }

std::vector<float> BattleAttributeManager::GetNextStarArtifactAttribute(int artifactId) { return PreviewArtifact(artifactId, 0, 1); }

// Works on a local array with the stage or star moved by the given step; evolution and suit parts
// are those the player has now. Each early return gives a full-length array of zeros, so a caller
// can index it without checking.
std::vector<float> BattleAttributeManager::PreviewArtifact(int artifactId, int stageStep, int starStep) {
  std::vector<float> array(kAttributesCount, 0.0f);
  const JsonNode data = ReadUserData(ArtifactPath(artifactId));
  if (!data) {
    Log::Warning("artifact {} is not in the player data; its preview is empty", artifactId);
    return array;
  }
  const auto state = ReadArtifactState(data);
  if (!state) return array;
  const auto artifact = FindRecord<ArtifactItem>(&StaticConfigManager::GetArtifactItemByItemID, artifactId, "artifact");
  if (!artifact) return array;
  // Past the last star there is no star item, and the preview then holds only evolution and suit
  // parts.
  const auto star = StarItemOf(*artifact, state->star + starStep);
  // A preview lists no group rows: the stored skill grants stay as they are.
  ComputeArtifact(*artifact, star ? &*star : nullptr, state->level, state->stage + stageStep, array, nullptr);
  return array;
}

// Each step adds to the array and none clears it, so the caller must pass one filled with zeros.
void BattleAttributeManager::ComputeArtifact(const ArtifactItem& artifact, const ArtifactStarItem* star, int level, int stage,
                                             std::vector<float>& array, GroupRows* groups) {
  if (star) DoCalculateArtifactAttributeJob(*star, level, stage, array);
  DoCalculateArtifactEvolutionAttributeJob(artifact, array);
  DOCalculateArtifactStarSoulAttributeJob(artifact->ItemID, array, groups);
}

// Each of the four maps grows with its own h: the level for maps up to the stage, one less for the
// rest. With g = 0.1, level 5, stage 2 and v = 10, maps 1 and 2 give (0.5 + 1) * 50 = 75 each,
// maps 3 and 4 give (0.4 + 1) * 40 = 56.
void BattleAttributeManager::DoCalculateArtifactAttributeJob(const ArtifactStarItem& star, int level, int stage,
                                                             std::vector<float>& array) {
  const auto g = SettingValue("artifactGrowAttrMod1");
  // Without the growth setting the whole step is left out, including the star's fixed map at the
  // end.
  if (!g) return;
  const TableObject<float>* stages[kStageMaps] = {&star->StrengthOne, &star->StrengthTwo, &star->StrengthThree, &star->StrengthFour};
  for (int k = 1; k <= kStageMaps; ++k) {
    const float h = static_cast<float>(k <= stage ? level : level - 1);
    for (const auto& [key, v] : *stages[k - 1]) {
      if (const auto index = DecimalKey(key)) AddAttribute(array, *index, (*g * h + 1.0f) * (v * h));
      else Log::Warning("artifact star {}: attribute key \"{}\" is not an attribute index; ignored", star->ItemID, key);
    }
  }
  // Added once, whatever the level and stage.
  AddAttributeMap(array, star->Attribute);
}

void BattleAttributeManager::DoCalculateArtifactEvolutionAttributeJob(const ArtifactItem& artifact, std::vector<float>& array) {
  // Evolution works as a switch: any value but 0 adds the same map once. It is read from the
  // player data, not passed in, so previews use the current one.
  const auto evolution = JsonInt(ReadUserData(ArtifactPath(artifact->ItemID) + "&&evolution"));
  if (evolution && *evolution != 0) AddAttributeMap(array, artifact->Attribute1);
}

void BattleAttributeManager::DOCalculateArtifactStarSoulAttributeJob(int artifactId, std::vector<float>& array, GroupRows* groups) {
  const JsonNode parts = ReadUserData(ArtifactPath(artifactId) + "&&suitInfo");
  if (!parts || parts.Size() == 0) return;
  // A local count keeps the shared SoulGroupState out of this, so computing or previewing an
  // artifact does not disturb it. All parts are counted before any group is applied, since the
  // thresholds need the final number.
  SuitCounts counts;
  for (const JsonNode& entry : JsonEntries(parts)) AddInsertedSuitPart(entry, array, counts);
  ForEachSuitGroup(counts, [&](const std::vector<std::vector<float>>& rows) { DOCalculateArtifactStarSoulGroupAttributeJob(array, rows, groups); });
}

// Row {1, index, value} adds an attribute. A type 2 row is copied whole into the list, or dropped
// when there is no list, as in a preview; other types are ignored.
void BattleAttributeManager::DOCalculateArtifactStarSoulGroupAttributeJob(std::vector<float>& array,
                                                                          const std::vector<std::vector<float>>& rows,
                                                                          GroupRows* groups) {
  for (const std::vector<float>& row : rows) {
    if (row.empty()) continue;
    const int type = static_cast<int>(row[0]);
    if (type == 1) AddAttribute(array, RowIndex(row, 1), RowValue(row, 2));
    else if (type == 2 && groups) groups->push_back(row);
  }
}

// Follows two ids: the inserted entry names an owned part in "user_suit", and that names the suit
// part record. A part is counted only after its record was found, so an unreadable one does not
// help its suit reach a threshold.
void BattleAttributeManager::AddInsertedSuitPart(const JsonNode& entry, std::vector<float>& array, SuitCounts& counts) {
  // A missing step hands a missing node to the next one, so the single check on partId covers the
  // entire chain.
  const auto ownedId = JsonInt(entry ? entry.Get("id") : JsonNode::Missing());
  const JsonNode owned = ownedId ? ReadUserData("user_suit&&" + std::to_string(*ownedId)) : JsonNode::Missing();
  const auto partId = JsonInt(owned ? owned.Get("suitPartId") : JsonNode::Missing());
  if (!partId) {
    Log::Warning("inserted suit part {} is not an owned suit part; skipped", ownedId.value_or(0));
    return;
  }
  const auto part = FindRecord<SuitPartItem>(&StaticConfigManager::GetSuitPartItemByItemId, *partId, "suit part");
  if (!part) return;
  // Uses elements 0 and 1 of a row, index and base value; elements 2 and 3 are the growth that
  // GetStarSoulByStrengthLevel reads.
  for (const std::vector<float>& row : (*part)->Attribute)
    if (!row.empty()) AddAttribute(array, RowIndex(row, 0), RowValue(row, 1));
  if (const TableObject<float>* quality = QualityMap(**part, JsonInt(owned.Get("quality")).value_or(-1)))
    AddAttributeMap(array, *quality);
  ++counts[(*part)->SuitId];
}

// The thresholds add up: 5 parts apply the two-piece and four-piece rows, 6 apply all three sets.
// A suit with a single part is passed over before its record is looked up.
void BattleAttributeManager::ForEachSuitGroup(const SuitCounts& counts,
                                              const std::function<void(const std::vector<std::vector<float>>&)>& apply) {
  for (const auto& [suitId, count] : counts) {
    if (count < 2) continue;
    const auto suit = FindRecord<SuitItem>(&StaticConfigManager::GetSuitItemByItemId, suitId, "suit");
    if (!suit) continue;
    apply((*suit)->TwoPieceAttr);
    if (count >= 4) apply((*suit)->FourPieceAttr);
    if (count >= 6) apply((*suit)->SixPieceAttr);
  }
}

// The same parts are also counted inside each artifact's own array, so adding these two totals to
// ArtifactAttributes would count them twice.
void BattleAttributeManager::CalculateStarSoulAttributes() {
  ZeroAttributes(StarSoulAttributes);
  ZeroAttributes(SoulGroupAttributes);
  const JsonNode artifacts = ReadUserData("user_artifact");
  if (!artifacts) return;
  for (const JsonNode& artifact : JsonEntries(artifacts)) {
    const JsonNode parts = artifact.Get("suitInfo");
    if (!parts || parts.Size() == 0) continue;
    // Cleared for each artifact, so two artifacts with one part of a suit each do not make a pair.
    // The groups must therefore be applied before the next round.
    SoulGroupState.Clear();
    for (const JsonNode& entry : JsonEntries(parts)) AddInsertedSuitPart(entry, *StarSoulAttributes, SoulGroupState);
    CalculateSoulGroupAttriutes();
  }
}

void BattleAttributeManager::RefreshStarSoulAttributes() {
  CalculateStarSoulAttributes();
  RefreshPanelTeamAttributes();
}

// Reads the counts its caller left in SoulGroupState and only adds; CalculateStarSoulAttributes
// does the zeroing.
void BattleAttributeManager::CalculateSoulGroupAttriutes() {
  ForEachSuitGroup(SoulGroupState, [this](const std::vector<std::vector<float>>& rows) { DoSoulGroupEffectJob(rows); });
}

void BattleAttributeManager::DoSoulGroupEffectJob(const std::vector<std::vector<float>>& effects) {
  for (const std::vector<float>& row : effects) AddAttribute(*SoulGroupAttributes, RowIndex(row, 1), RowValue(row, 2));
}

// Zeroed on every call, so a preview that finds no record returns zeros and not the previous
// result.
std::vector<float>& BattleAttributeManager::ZeroedStarSoulScratch() {
  if (!_singleStarSoulAttr) _singleStarSoulAttr = MakeAttributeArray();
  ZeroAttributes(_singleStarSoulAttr);
  return *_singleStarSoulAttr;
}

// Gives the strengthening share alone, without the base value in element 1. Row {1, 50, 4, 0.5} at
// level 10 with over-limit level 2 gives (4 + 0.5 * 2) * 10 = 50 at index 1.
const std::vector<float>& BattleAttributeManager::GetStarSoulByStrengthLevel(int suitPartId, int level, int overLimitLevel) {
  std::vector<float>& scratch = ZeroedStarSoulScratch();
  const auto part = FindRecord<SuitPartItem>(&StaticConfigManager::GetSuitPartItemByItemId, suitPartId, "suit part");
  if (!part) return scratch;
  for (const std::vector<float>& row : (*part)->Attribute) {
    if (row.empty()) continue;
    AddAttribute(scratch, RowIndex(row, 0), (RowValue(row, 2) + RowValue(row, 3) * static_cast<float>(overLimitLevel)) * static_cast<float>(level));
  }
  return scratch;
}

// Gives what the star adds, without the base itself: a base of 50, a star value of 20 and a
// percentage of 0.1 give 20 + 50 * 0.1 = 25. An index that only the star's map holds is left out,
// because the loop follows the part's rows.
const std::vector<float>& BattleAttributeManager::GetStarSoulByStarLevel(int suitPartId, int starId) {
  std::vector<float>& scratch = ZeroedStarSoulScratch();
  const auto part = FindRecord<SuitPartItem>(&StaticConfigManager::GetSuitPartItemByItemId, suitPartId, "suit part");
  const auto star = FindRecord<SuitStarItem>(&StaticConfigManager::GetSuitStarItemByItemID, starId, "suit star");
  if (!part || !star) return scratch;
  for (const std::vector<float>& row : (*part)->Attribute) {
    if (row.empty()) continue;
    const int index = RowIndex(row, 0);
    // The star's map is keyed by the index as decimal text; without an entry only the percentage
    // share counts.
    const float* value = (*star)->AttrValue.Find(std::to_string(index));
    AddAttribute(scratch, index, (value ? *value : 0.0f) + RowValue(row, 1) * (*star)->AttrPercent);
  }
  return scratch;
}

}  // namespace ZarnGamePlay
