/*
 * Turns the reply's digest lists into a map keyed by kind and name, and holds downloaded files and
 * update addresses against the rules. FromReply fills the map through Add, and Check looks a file
 * up through Find before hashing it. Nothing here throws on bad input on purpose: refusals come
 * back as errors whose text names the file or address concerned.
 */
#include "update/UpdateDigests.h"

#include "platform/engine/Log.h"
#include "platform/io/JsonLoose.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>

namespace ZarnAux {

namespace io = zarn::io;
using io::Json;

namespace {

// Read in both directions: FromReply goes from the section's name to the kind, SectionOf from the
// kind back to the name for messages.
constexpr std::pair<const char*, DigestKind> kSections[] = {
    {"addon", DigestKind::Addon}, {"patch", DigestKind::Patch}, {"configures", DigestKind::Table}, {"locale", DigestKind::Locale}};

const char* SectionOf(DigestKind kind) {
  for (const auto& [name, k] : kSections)
    if (k == kind) return name;
  return "?";
}

io::Error Refused(std::string why) { return io::Error{"\"file_digests\": " + std::move(why), {}}; }

std::optional<io::Sha256Digest> FromHex(std::string_view hex) {
  // Two digits make one byte, so the 32 bytes need exactly 64. The first digit of a pair weighs
  // 16: "9f" gives 9 * 16 + 15 = 159. Both letter cases are taken.
  if (hex.size() != 64) return std::nullopt;
  io::Sha256Digest out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    int byte = 0;
    for (const char c : hex.substr(i * 2, 2)) {
      const int lower = std::tolower(static_cast<unsigned char>(c));
      const int digit = lower >= '0' && lower <= '9' ? lower - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      byte = byte * 16 + digit;
    }
    out[i] = static_cast<std::uint8_t>(byte);
  }
  return out;
}

}  // namespace

io::Result<UpdateDigests> UpdateDigests::FromReply(const Json& member) {
  UpdateDigests digests;
  if (member.is_null()) return digests;
  if (!member.is_object()) return Refused("not an object");
  for (const auto& [section, files] : member.items()) {
    const auto* kind = std::find_if(std::begin(kSections), std::end(kSections), [&](const auto& s) { return section == s.first; });
    // An unknown section is passed over, so a reply may carry more than this client uses; a
    // malformed entry in a known section refuses the reply as a whole.
    if (kind == std::end(kSections)) {
      zarn::engine::Log::Warning("\"file_digests\": the section \"{}\" is not one the update uses", section);
      continue;
    }
    if (!files.is_object()) return Refused(fmt::format("\"{}\" is not an object", section));
    for (const auto& [name, entry] : files.items()) {
      const auto size = io::JsonMemberLooseAs<std::int64_t>(entry, "size");
      const auto hex = io::JsonMemberAs<std::string>(entry, "sha256");
      const auto sha = hex ? FromHex(*hex) : std::nullopt;
      // A size of 0 is accepted, a negative one is not; the test has to come before the cast to an
      // unsigned number, which would turn -1 into a huge size.
      if (!size || *size < 0 || !sha)
        return Refused(fmt::format("\"{}\" \"{}\" lacks a size or a SHA-256 of 64 hexadecimal digits", section, name));
      digests.Add(kind->second, name, {static_cast<std::uint64_t>(*size), *sha});
    }
  }
  return digests;
}

const FileDigest* UpdateDigests::Find(DigestKind kind, std::string_view name) const {
  const auto found = files_.find(std::pair<DigestKind, std::string>(kind, std::string(name)));
  return found == files_.end() ? nullptr : &found->second;
}

void UpdateDigests::Add(DigestKind kind, std::string name, FileDigest digest) {
  // Assigning through the key means that a name added twice for one kind keeps the later digest.
  files_[{kind, std::move(name)}] = digest;
}

io::Status UpdateDigests::Check(DigestKind kind, std::string_view name, const io::Path& file,
                                const UpdatePolicy& policy) const {
  const FileDigest* expected = Find(kind, name);
  if (!expected) {
    // An unlisted file is decided by the policy alone, before any of its bytes are read.
    if (!policy.allowUnlistedFiles)
      return io::Error{fmt::format("\"{}\" is refused: the start-up reply lists no digest for it ({})", name, SectionOf(kind)), {}};
    zarn::engine::Log::Warning("\"{}\" is taken unchecked: the start-up reply lists no digest for it", name);
    return {};
  }
  auto actual = io::Sha256OfFile(file);
  if (!actual) return actual.error();
  // Compared before the digest, so a file cut short is reported by its byte counts rather than by
  // two unlike hashes.
  if (actual->size != expected->size)
    return io::Error{fmt::format("\"{}\" is refused: {} bytes where {} are listed", name, actual->size, expected->size), {}};
  if (actual->digest != expected->sha256)
    return io::Error{fmt::format("\"{}\" is refused: its SHA-256 {} is not the listed {}", name, io::HexLower(actual->digest),
                                 io::HexLower(expected->sha256)),
                     {}};
  return {};
}

io::Status CheckUpdateAddress(std::string_view url, const UpdatePolicy& policy) {
  const auto lower = [](std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char c) { return p == std::tolower(static_cast<unsigned char>(c)); });
  };
  if (lower(url, "https://")) return {};
  if (lower(url, "http://") && policy.allowPlainHttp) {
    zarn::engine::Log::Warning("update address \"{}\" is plain HTTP (allowed in a developer build)", url);
    return {};
  }
  return io::Error{fmt::format("update address \"{}\" is refused: only HTTPS addresses are downloaded from", url), {}};
}

}  // namespace ZarnAux
