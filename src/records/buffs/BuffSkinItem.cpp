/*
 * Builds the skin record of a buff in one step: the constructor passes the table handle, the id
 * and kFields to ReadRecord, and ValueRecord takes the resulting BuffSkinItemData as the record's
 * content.
 */
#include "records/buffs/BuffSkinItem.h"

#include "records/FieldTable.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

namespace ZarnGamePlay {

namespace {

using D = BuffSkinItemData;
using M = BuffBaseSkinIndexMapper;

constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("ParticleURL1", &D::ParticleURL1, &M::particleURL1),
    Cell("ParticleURL2", &D::ParticleURL2, &M::particleURL2),
    Cell("ParticleURL3", &D::ParticleURL3, &M::particleURL3),
    Cell("Audio1", &D::Audio1, &M::audio1),
    Cell("Audio2", &D::Audio2, &M::audio2),
    Cell("Audio3", &D::Audio3, &M::audio3),
};

}  // namespace

BuffSkinItem::BuffSkinItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::BuffBaseSkin, id, kFields)) {}

}  // namespace ZarnGamePlay
