#pragma once
// The form fields of an avatar upload, built by the scripts and handed to the
// gateway's multipart upload. A key set twice holds both texts, which read
// back joined by a comma.
#include <string>
#include <utility>
#include <vector>

namespace ZarnGamePlay {

class UserAvatarFormData {
public:
  // name -> value, in the order the names were first added.
  std::vector<std::pair<std::string, std::string>> data;

  void SetItem(const std::string& key, const std::string& value) {
    for (auto& [name, text] : data) {
      if (name == key) {
        text += "," + value;
        return;
      }
    }
    data.emplace_back(key, value);
  }
  void Clear() { data.clear(); }
};

}  // namespace ZarnGamePlay
