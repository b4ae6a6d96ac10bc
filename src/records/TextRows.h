#pragma once
#include <string>
#include <vector>

namespace ZarnGamePlay {

// Rows of texts (a text list of lists): particle effects and warning effects,
// each row an asset URL followed by its arguments; description rows.
using TextRows = std::vector<std::vector<std::string>>;

}  // namespace ZarnGamePlay
