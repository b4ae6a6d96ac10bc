/*
 * Keeps two constant token tables and selects one by a flag, so callers read either through the
 * same structure.
 */
#include "channel/AttributionTokens.h"

namespace PellumarChannel {
namespace {

// Values follow the struct's field order. The first two are both string views, so swapping them
// would still compile.
constexpr AttributionTokenSet kDefault{
    "zkr4and0app1",
    "kreg01",
    {{
      {5, "kl05xx"}, {10, "kl10xx"}, {15, "kl15xx"}, {20, "kl20xx"}, {25, "kl25xx"}, {30, "kl30xx"},
      {35, "kl35xx"}, {40, "kl40xx"}, {45, "kl45xx"}, {50, "kl50xx"}, {55, "kl55xx"}, {60, "kl60xx"},
      {65, "kl65xx"}, {70, "kl70xx"}, {75, "kl75xx"}, {80, "kl80xx"}}},
    {{
      {1, "kd1yyy"}, {2, "kd2yyy"}, {3, "kd3yyy"}, {4, "kd4yyy"}, {5, "kd5yyy"}, {6, "kd6yyy"}, {7, "kd7yyy"},
      {8, "kd8yyy"}}},
};

constexpr AttributionTokenSet kOnestore{
    "zkr4one0app2",
    "oreg02",
    {{
      {5, "ol05xx"}, {10, "ol10xx"}, {15, "ol15xx"}, {20, "ol20xx"}, {25, "ol25xx"}, {30, "ol30xx"},
      {35, "ol35xx"}, {40, "ol40xx"}, {45, "ol45xx"}, {50, "ol50xx"}, {55, "ol55xx"}, {60, "ol60xx"},
      {65, "ol65xx"}, {70, "ol70xx"}, {75, "ol75xx"}, {80, "ol80xx"}}},
    {{
      {1, "od1yyy"}, {2, "od2yyy"}, {3, "od3yyy"}, {4, "od4yyy"}, {5, "od5yyy"}, {6, "od6yyy"}, {7, "od7yyy"},
      {8, "od8yyy"}}},
};

}  // namespace

// The reference points at static storage, so it stays valid for the whole run and nothing is
// copied.
const AttributionTokenSet& AttributionTokens(bool onestore) noexcept { return onestore ? kOnestore : kDefault; }

}  // namespace PellumarChannel
