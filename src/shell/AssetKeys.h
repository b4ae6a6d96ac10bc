#pragma once
// Asset keys are compared in lower case (the form in which bundles list their
// asset names); only ASCII letters change.
#include <string>
#include <string_view>

namespace AssetBundleManagement {

[[nodiscard]] inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace AssetBundleManagement
