/*
 * Keeps the bundle versions as a list in file order plus a hash index from name to list position.
 * Parse first tries the quick direct reader and falls back to the general one, which also words
 * the errors; Load puts the file's name in front of them. Set and MergeNewer change versions in
 * place or append, and Dump writes the list back. Entries are not removed or reordered here, which
 * keeps the stored positions valid, so whoever adds an entry must update both containers.
 */
#include "update/BundleVersionTable.h"

#include "platform/io/FastJson.h"
#include "platform/io/Json.h"
#include "platform/io/JsonLoose.h"

#include <fmt/core.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace ZarnAux {

namespace io = zarn::io;
using io::Json;

namespace {

io::Error Refused(std::string why) { return io::Error{"bundle_version: " + std::move(why), {}}; }

// Appends text as the body of a JSON string.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
        else out += c;
    }
  }
}

// A version as the general reader takes it, for the common forms: a JSON
// integer or the text of its decimal digits. Anything else is left to it.
std::optional<std::int64_t> PlainVersion(simdjson::dom::element value) {
  switch (value.type()) {
    case simdjson::dom::element_type::INT64: return value.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: {
      const std::uint64_t n = value.get_uint64().value_unsafe();
      // Beyond this limit the cast below would turn the number negative.
      if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(n);
    }
    case simdjson::dom::element_type::STRING: {
      const std::string_view text = value.get_string().value_unsafe();
      std::int64_t n = 0;
      // from_chars accepts a leading minus sign, so the first character is tested here; "-5" and
      // "" go to the general reader.
      if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      // Both tests are needed: "12a" converts without an error but stops before the "a", while
      // twenty nines stop at the end with an out-of-range error.
      if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
      return n;
    }
    default: return std::nullopt;
  }
}

}  // namespace

// The table read straight from simdjson's document, without building a JSON
// value: a table of tens of thousands of bundles is read once per archive.
// Nothing when the text is not an array of plain, well-formed entries (not
// JSON, a loose form, a refused name, a repeated name): the general reader
// then decides, so the result and its errors never depend on which ran.
std::optional<BundleVersionTable> BundleVersionTable::ParseDirect(std::string_view text) {
  // The parser owns the parsed document and is reused by the next call on this thread, so the
  // string views below are valid only until then; the table stores copies. The padded copy of the
  // text gives simdjson the spare bytes it reads past the end.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(simdjson::padded_string(text)).get(root) != simdjson::SUCCESS) return std::nullopt;
  simdjson::dom::array array;
  if (root.get_array().get(array) != simdjson::SUCCESS) return std::nullopt;
  BundleVersionTable table;
  table.entries_.reserve(array.size());
  table.index_.reserve(array.size());
  for (simdjson::dom::element element : array) {
    simdjson::dom::object entry;
    if (element.get_object().get(entry) != simdjson::SUCCESS) return std::nullopt;
    std::optional<std::string_view> name;
    std::optional<std::int64_t> version;
    bool loose = false;
    for (const auto field : entry) {  // a repeated key: its last value, as the general reader keeps it
      if (field.key == "BundleName") {
        // Clears an earlier value, so a repeated key whose last value is not text leaves no name
        // behind.
        name.reset();
        std::string_view value;
        if (field.value.get_string().get(value) == simdjson::SUCCESS) name = value;
        else loose = true;
      } else if (field.key == "Version") {
        version = PlainVersion(field.value);
        loose = !version;
      }
    }
    // loose is not enough alone: a good Version after a name that is not text sets it back to
    // false, and the empty name then catches the entry. A repeated name also leaves here, because
    // the general reader merges the two.
    if (loose || !name || !version || !IsSafeName(*name) || table.index_.contains(*name)) return std::nullopt;
    // The index is filled first, while size() is still the position the new entry is about to
    // take.
    table.index_.emplace(std::string(*name), table.entries_.size());
    table.entries_.push_back({std::string(*name), *version});
  }
  return table;
}

bool BundleVersionTable::IsSafeName(std::string_view name) noexcept {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
  // Compares whole parts between slashes: "a/../b" is refused at its second part, while "a..b/c"
  // passes because neither part is exactly "..".
  for (std::size_t start = 0;;) {
    const auto cut = name.find('/', start);
    if (name.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start) == "..") return false;
    if (cut == std::string_view::npos) return true;
    start = cut + 1;
  }
}

io::Result<BundleVersionTable> BundleVersionTable::Parse(std::string_view text) {
  BundleVersionTable table;
  // Also true for a text of no characters, so an empty or blank file gives an empty table and not
  // a JSON error.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
    return table;
  if (auto direct = ParseDirect(text)) return std::move(*direct);
  std::string error;
  auto json = io::ParseJsonFast(text, &error);
  if (!json) return Refused("not JSON: " + error);
  if (!json->is_array()) return Refused("not a JSON array");
  table.entries_.reserve(json->size());
  table.index_.reserve(json->size());
  for (std::size_t i = 0; i < json->size(); ++i) {
    const Json& entry = (*json)[i];
    const Json* name = io::JsonMember(entry, "BundleName");
    const Json* version = io::JsonMember(entry, "Version");
    const auto number = version ? io::JsonLooseAs<std::int64_t>(*version) : std::nullopt;
    if (!name || !name->is_string() || !number) return Refused(fmt::format("entry {} lacks a text \"BundleName\" or an integer \"Version\"", i));
    const auto& text = name->get_ref<const std::string&>();
    if (!IsSafeName(text)) return Refused(fmt::format("entry {}: the bundle name \"{}\" leaves the bundle folder", i, text));
    // For a at 3, b at 1 and a at 5, the table ends as a at 5, then b at 1: the first place is
    // kept and the higher version wins.
    if (const auto found = table.index_.find(text); found != table.index_.end()) {
      auto& kept = table.entries_[found->second].version;
      kept = std::max(kept, *number);
      continue;
    }
    table.index_.emplace(text, table.entries_.size());
    table.entries_.push_back({text, *number});
  }
  io::ReleaseJson(*json);
  return table;
}

io::Result<BundleVersionTable> BundleVersionTable::Load(const io::Path& file) {
  auto text = io::Files::ReadText(file);
  if (!text) {
    // Only a file that is not there counts as empty. Other read errors are passed on, so an
    // unreadable table is not mistaken for one without bundles.
    if (text.error().NotFound()) return BundleVersionTable{};
    return text.error();
  }
  auto table = Parse(*text);
  if (!table) return io::Error{fmt::format("\"{}\": {}", file.string(), table.error().message), {}};
  return table;
}

// Unlike MergeNewer, this takes the given version even when it is lower than the one held.
void BundleVersionTable::Set(std::string_view name, std::int64_t version) {
  if (const auto found = index_.find(name); found != index_.end()) {
    entries_[found->second].version = version;
    return;
  }
  index_.emplace(std::string(name), entries_.size());
  entries_.push_back({std::string(name), version});
}

std::size_t BundleVersionTable::MergeNewer(const BundleVersionTable& newer,
                                           const std::function<void(const std::string&)>& raised) {
  std::size_t count = 0;
  // With a at 3 and b at 5 here, and a at 4, b at 5 and c at 1 in newer, a is raised, b is skipped
  // and c is appended, so the result is 2. raised runs after the table has taken the entry and may
  // be empty.
  for (const Entry& entry : newer.entries_) {
    const auto found = index_.find(entry.name);
    if (found == index_.end()) {
      index_.emplace(entry.name, entries_.size());
      entries_.push_back(entry);
    } else if (auto& mine = entries_[found->second].version; mine < entry.version) {
      mine = entry.version;
    } else {
      continue;
    }
    ++count;
    if (raised) raised(entry.name);
  }
  return count;
}

std::string BundleVersionTable::Dump() const {
  std::string out;
  // 64 bytes an entry is an estimate that saves regrowth, and the 2 are the brackets; longer names
  // still fit, as the string grows.
  out.reserve(entries_.size() * 64 + 2);
  out += '[';
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"BundleName\":\"";
    AppendEscaped(out, entries_[i].name);
    out += "\",\"Version\":\"";
    out += std::to_string(entries_[i].version);
    out += "\"}";
  }
  out += ']';
  return out;
}

}  // namespace ZarnAux
