#pragma once
// Components without behaviour that authored UI objects carry by name, so
// that templates naming them load: NewerCardItem, ChangeSoftFade,
// ChangeSortOrder (its AddNum is kept, and read by nothing) and CheckAnchor.
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

namespace ZarnGameUI {

class NewerCardItem : public zarn::engine::Component {};
class ChangeSoftFade : public zarn::engine::Component {};
class CheckAnchor : public zarn::engine::Component {};

class ChangeSortOrder : public zarn::engine::Component {
public:
  int AddNum = 0;
  void Deserialize(const zarn::io::Json& fields) override;
};

}  // namespace ZarnGameUI
