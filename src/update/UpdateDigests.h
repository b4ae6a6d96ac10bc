#pragma once
// What the authenticated start-up reply says of every file the update may
// download, so that downloaded code and data are checked before they are
// used: the reply's member "file_digests" holds, per kind, the files by the
// name the update server serves them under, each with its size in bytes and
// its SHA-256 in hexadecimal:
//
//   "file_digests": {
//     "addon":      {"addon_android.jpg":       {"size": 1234, "sha256": "9f86d0..."}},
//     "patch":      {"patch_android_1005.jpg":  {...}},
//     "configures": {"hero_base.bbb":           {...}},
//     "locale":     {"en_us.bbb":               {...}}
//   }
//
// A file that does not match what is listed is refused. What is done with a
// file that is not listed depends on the build: a product build refuses it
// (so a reply without the member installs nothing it downloads); a
// developer build (ZARN_DEVELOPER_BUILD) takes it with a warning. Outside
// developer builds the update addresses must be HTTPS as well.
#include "platform/io/Crypto.h"
#include "platform/io/Json.h"
#include "platform/io/Result.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ZarnAux {

#ifdef ZARN_DEVELOPER_BUILD
inline constexpr bool kDeveloperBuild = true;
#else
inline constexpr bool kDeveloperBuild = false;
#endif

enum class DigestKind { Addon, Patch, Table, Locale };

struct FileDigest {
  std::uint64_t size = 0;
  zarn::io::Sha256Digest sha256{};
};

// How strict the checks are; a developer build's defaults by default.
struct UpdatePolicy {
  bool allowPlainHttp = kDeveloperBuild;
  bool allowUnlistedFiles = kDeveloperBuild;
};

class UpdateDigests {
public:
  // The reply's "file_digests" (null: none). A member that is not of the
  // shape above is refused whole, with the reason.
  [[nodiscard]] static zarn::io::Result<UpdateDigests> FromReply(const zarn::io::Json& member);

  [[nodiscard]] const FileDigest* Find(DigestKind kind, std::string_view name) const;
  [[nodiscard]] bool Empty() const noexcept { return files_.empty(); }
  void Add(DigestKind kind, std::string name, FileDigest digest);

  // Whether the file may be used: it matches what is listed (size, then the
  // SHA-256 of its bytes), or it is not listed and the policy takes such
  // files (logged as a warning). Reads the whole file: call it off the main
  // thread for archives.
  [[nodiscard]] zarn::io::Status Check(DigestKind kind, std::string_view name, const zarn::io::Path& file,
                                       const UpdatePolicy& policy) const;

private:
  std::map<std::pair<DigestKind, std::string>, FileDigest, std::less<>> files_;
};

// Whether an update address may be downloaded from: HTTPS, or plain HTTP
// where the policy allows it.
[[nodiscard]] zarn::io::Status CheckUpdateAddress(std::string_view url, const UpdatePolicy& policy);

}  // namespace ZarnAux
