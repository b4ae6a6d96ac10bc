/*
 * Builds one formatted price text per product from the pay configuration and keeps them in a map
 * on a shared, lazily created instance.
 */
#include "net/data/CurrencyManager.h"

#include "config/DescriptionFormatter.h"
#include "platform/io/Json.h"

#include <memory>
#include <mutex>

CurrencyManager& CurrencyManager::GetInstance() {
  static std::mutex lock;
  static std::unique_ptr<CurrencyManager> instance;
  std::lock_guard guard(lock);
  if (!instance) instance = std::make_unique<CurrencyManager>();
  return *instance;
}

void CurrencyManager::InitLocalizedCurrency(const zarn::io::JsonNode& payConfig) {
  // Emptied first, so products absent from the new configuration lose their old price.
  CurrencyConfig.clear();
  for (const std::string& product : payConfig.Keys()) {
    const zarn::io::JsonNode money = payConfig.Get(product).Get("money");
    // The money's text: a text as it is, a number in its JSON form.
    const std::string text = money.AsString().value_or(money.IsNull() ? std::string() : zarn::io::DumpJson(money.ToJson()));
    const FormatArg args[] = {FormatArg(text)};
    // A null "money" still gives the product an entry, formatted with an empty text.
    CurrencyConfig[product] = DescriptionFormatter::Instance().DescFormat("ui_recharge_ price", args);
  }
}
