#include "shell/IllegalCharacterFilter.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/io/Utf16Text.h"

#include <algorithm>

namespace ZarnAux {
namespace {

// The forbidden set, one UTF-16 code unit each (all of them lie in the basic
// multilingual plane). A character class of a regular expression over the
// decoded text would say the same; this reads it without a regex engine that
// does not know UTF-8.
constexpr std::u16string_view kForbidden =
    u"`~!@#$^&*()=|{}':;,[].<>/?\uFF01\uFFE5\uFF08\uFF09\u2014\u2018\uFF1B\uFF1A\u201D\u201C\u3002\uFF0C\u3001\uFF1F";

}  // namespace

bool IllegalCharacterFilter::CheckIsLegal(std::string_view str) {
  std::u16string text = zarn::io::DecodeUtf8ToUtf16(str);
  return std::any_of(text.begin(), text.end(), [](char16_t u) { return kForbidden.find(u) == std::u16string_view::npos; });
}

ZARN_COMPONENT(IllegalCharacterFilter);

}  // namespace ZarnAux
