#pragma once
// The one place where secrets are taken out of log lines: every line the log
// writes or hands to a capture passes through Redact first. Two rules:
//  - a value registered as a secret (a token handed over at run time, a key
//    read from the settings) is masked wherever it appears in a line;
//  - the value of a member whose name says that it holds a secret (a name
//    that ends in "token" in any case, "gatewayKey", "appKey",
//    "crashReportAppKey", "password", "secret") is masked in JSON text, also
//    in JSON carried inside a JSON string (its quotes escaped), and in URL
//    query strings ("?id_token=..."), whatever the value.
// The mask is "***". Any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::engine {

class LogRedaction {
public:
  static constexpr std::string_view kMask = "***";
  // Shorter texts are not taken as secrets: they would mask ordinary words.
  static constexpr std::size_t kMinSecretLength = 6;
  // The most secrets kept; the oldest gives way to a new one.
  static constexpr std::size_t kMaxSecrets = 64;

  static void AddSecret(std::string_view secret);
  // Forgets every registered secret (tests).
  static void ForgetSecrets() noexcept;
  [[nodiscard]] static bool IsSecretName(std::string_view name) noexcept;
  [[nodiscard]] static std::string Redact(std::string_view text);
};

}  // namespace zarn::engine
