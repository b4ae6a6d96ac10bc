#pragma once
// The check of a name against the forbidden punctuation: a scene component
// type without state, registered under its own name so scenes that carry it
// load.
#include "platform/engine/Component.h"

#include <string_view>

namespace ZarnAux {

class IllegalCharacterFilter : public zarn::engine::Component {
public:
  // True when the text holds at least one character outside the forbidden
  // set: ` ~ ! @ # $ ^ & * ( ) = | { } ' : ; , [ ] . < > / ? and the
  // full-width ！ ￥ （ ） — ‘ ； ： ” “ 。 ， 、 ？. False for an empty text and
  // for a text made only of those.
  [[nodiscard]] static bool CheckIsLegal(std::string_view str);
};

}  // namespace ZarnAux
