#pragma once
// The one warning a seam default gives: "<seam>: <what> is not served;
// nothing is done", logged the first time each (seam, what) pair is used.
// Main thread only, like the buff rows that use it.
#include <string_view>

namespace ZarnGamePlay {

void NotServedOnce(std::string_view seam, std::string_view what);

}  // namespace ZarnGamePlay
