/*
 * Masks secrets in a line in two passes. First the JSON and query finders collect ranges of the
 * text whose member name marks a secret, and Masked rebuilds the line with those ranges replaced.
 * Then MaskRegistered replaces registered values wherever they still occur. The registered values
 * live in one process-wide store behind a mutex, which AddSecret and ForgetSecrets change; its
 * atomic flag spares lines the lock while nothing is registered.
 */
#include "platform/engine/LogRedaction.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace zarn::engine {
namespace {

struct Secrets {
  std::mutex mutex;
  std::deque<std::string> values;    // oldest first
  std::vector<std::string> longest;  // the same, longest first: one holding a shorter one is masked whole
  std::atomic<bool> any{false};
};

Secrets& TheSecrets() {
  static Secrets secrets;
  return secrets;
}

// The cast matters: std::isalnum is undefined for a negative char, as bytes outside ASCII can be.
bool IsNameChar(char c) noexcept {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  // The size check comes first because this form of std::equal reads as many characters from b as
  // a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The backslashes right before position at.
std::size_t BackslashesBefore(std::string_view text, std::size_t at) noexcept {
  std::size_t count = 0;
  while (count < at && text[at - 1 - count] == '\\') ++count;
  return count;
}

// Whether a quote escaped `level` times begins at `at`: level backslashes,
// then the quote.
bool QuoteAt(std::string_view text, std::size_t at, std::size_t level) noexcept {
  if (at + level >= text.size()) return false;
  for (std::size_t i = 0; i < level; ++i)
    if (text[at + i] != '\\') return false;
  return text[at + level] == '"';
}

std::size_t SkipSpaces(std::string_view text, std::size_t at) noexcept {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

using Range = std::pair<std::size_t, std::size_t>;  // [begin, end) of a value to mask

// "name": "value" at any escape level: for each quote that opens a secret
// name, the string value after its colon.
void FindJsonValues(std::string_view text, std::vector<Range>& out) {
  for (std::size_t q = text.find('"'); q != std::string_view::npos; q = text.find('"', q + 1)) {
    const std::size_t level = BackslashesBefore(text, q);
    std::size_t end = q + 1;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    // The name's closing quote must carry as many backslashes as its opening one; this also drops
    // quotes that do not open a plain name.
    if (!QuoteAt(text, end, level)) continue;
    if (!LogRedaction::IsSecretName(text.substr(q + 1, end - q - 1))) continue;
    std::size_t at = SkipSpaces(text, end + level + 1);
    if (at >= text.size() || text[at] != ':') continue;
    at = SkipSpaces(text, at + 1);
    if (at >= text.size() || at < level || !QuoteAt(text, at, level)) continue;
    // In \"token\":\"ab\" the first quote is at 1 with level 1, the name ends at 7, the colon is
    // at 9 and the value's escaped quote starts at 10. So begin is 12, the closing quote is at 15,
    // and the range is [12, 14), which leaves the escape in place.
    const std::size_t begin = at + level + 1;
    // The value ends at the next quote of the same level (an unescaped quote
    // ends a plain value even after an escaped backslash).
    std::size_t close = text.find('"', begin);
    while (close != std::string_view::npos) {
      // At level 0 one backslash makes the quote part of the value and two do not. At level 1 a
      // quote inside the value has three backslashes, so it is passed over.
      const std::size_t before = BackslashesBefore(text, close);
      if (before == level || (level == 0 && before % 2 == 0)) break;
      close = text.find('"', close + 1);
    }
    // A line cut off before the closing quote is masked to its end.
    const std::size_t valueEnd = close == std::string_view::npos ? text.size() : close - level;
    if (valueEnd > begin) out.emplace_back(begin, valueEnd);
    // The search goes on after the value, so quotes inside it are not taken for names.
    q = std::max(q, valueEnd);
  }
}

// ?name=value and &name=value.
void FindQueryValues(std::string_view text, std::vector<Range>& out) {
  for (std::size_t eq = text.find('='); eq != std::string_view::npos; eq = text.find('=', eq + 1)) {
    std::size_t start = eq;
    while (start > 0 && IsNameChar(text[start - 1])) --start;
    if (start == eq || start == 0 || (text[start - 1] != '?' && text[start - 1] != '&')) continue;
    if (!LogRedaction::IsSecretName(text.substr(start, eq - start))) continue;
    std::size_t end = eq + 1;
    while (end < text.size() && text[end] != '&' && text[end] != '#' && text[end] != '"' && text[end] != '\'' &&
           std::isspace(static_cast<unsigned char>(text[end])) == 0)
      ++end;
    // For ?id_token=abc&x=1 the '=' is at 9 and the name starts at 1, which gives the range [10,
    // 13). An empty value is left as it is.
    if (end > eq + 1) out.emplace_back(eq + 1, end);
  }
}

std::string Masked(std::string_view text, std::vector<Range>& ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const auto& [begin, end] : ranges) {
    // Ranges can overlap when a URL stands inside a masked JSON value: after [10, 30), a range
    // [20, 25) ends before at and is skipped.
    if (end <= at) continue;
    out.append(text.substr(at, std::max(begin, at) - at));
    out.append(LogRedaction::kMask);
    at = end;
  }
  out.append(text.substr(at));
  return out;
}

void MaskRegistered(std::string& line) {
  auto& secrets = TheSecrets();
  if (!secrets.any.load(std::memory_order_acquire)) return;
  std::lock_guard lock(secrets.mutex);
  for (const auto& secret : secrets.longest) {
    // The search resumes behind the mask just written. AddSecret's minimum length keeps out the
    // empty string, which would match at every position.
    for (std::size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + LogRedaction::kMask.size()))
      line.replace(at, secret.size(), LogRedaction::kMask);
  }
}

}  // namespace

void LogRedaction::AddSecret(std::string_view secret) {
  if (secret.size() < kMinSecretLength) return;
  auto& secrets = TheSecrets();
  std::lock_guard lock(secrets.mutex);
  // A secret registered again keeps its old place in the queue, so it does not become the newest.
  if (std::find(secrets.values.begin(), secrets.values.end(), secret) != secrets.values.end()) return;
  if (secrets.values.size() >= kMaxSecrets) secrets.values.pop_front();
  secrets.values.emplace_back(secret);
  secrets.longest.assign(secrets.values.begin(), secrets.values.end());
  // With "abcdef" and "abcdefgh" registered, masking the shorter first would turn the longer into
  // "***gh".
  std::stable_sort(secrets.longest.begin(), secrets.longest.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  secrets.any.store(true, std::memory_order_release);
}

void LogRedaction::ForgetSecrets() noexcept {
  auto& secrets = TheSecrets();
  std::lock_guard lock(secrets.mutex);
  secrets.values.clear();
  secrets.longest.clear();
  secrets.any.store(false, std::memory_order_release);
}

bool LogRedaction::IsSecretName(std::string_view name) noexcept {
  constexpr std::string_view kSuffix = "token";
  // "token" itself and "accessToken" match, "tokens" does not. The size check keeps the
  // subtraction from wrapping round.
  if (name.size() >= kSuffix.size() && EqualsIgnoringCase(name.substr(name.size() - kSuffix.size()), kSuffix)) return true;
  for (std::string_view secret : {"gatewayKey", "appKey", "crashReportAppKey", "password", "secret"})
    if (EqualsIgnoringCase(name, secret)) return true;
  return false;
}

std::string LogRedaction::Redact(std::string_view text) {
  std::vector<Range> ranges;
  // Both finders read the unchanged text, so their ranges share the same positions; MaskRegistered
  // shifts positions and has to come last.
  FindJsonValues(text, ranges);
  FindQueryValues(text, ranges);
  std::string line = ranges.empty() ? std::string(text) : Masked(text, ranges);
  MaskRegistered(line);
  return line;
}

}  // namespace zarn::engine
