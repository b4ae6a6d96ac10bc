#pragma once
// The localised price texts of the shop's products, from the channel
// information's "payConfig". Main thread only; GetInstance locks while it
// creates the shared instance, and the scripts may make independent ones.
#include "platform/io/JsonNode.h"

#include <map>
#include <string>

class CurrencyManager {
public:
  [[nodiscard]] static CurrencyManager& GetInstance();

  // Product key -> price text.
  std::map<std::string, std::string> CurrencyConfig;

  // Replaces every price with the text of "ui_recharge_ price" filled with the
  // product's "money".
  void InitLocalizedCurrency(const zarn::io::JsonNode& payConfig);
};
