#include "apps/client/ContentVersion.h"

#include "platform/engine/Log.h"
#include "platform/io/Bytes.h"
#include "platform/io/Crypto.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarn::client {

namespace fs = std::filesystem;
using zarn::engine::Log;

std::string ShippedContentVersion(const std::string& buildVersion, const fs::path& content) {
  // Each file as its path relative to the content folder and the digest of its
  // bytes, in path order, so that the stamp does not depend on the listing.
  std::vector<std::pair<std::string, fs::path>> files;
  for (const char* folder : {"AssetBundles", "Configs", "Lua"}) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(content / folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) files.emplace_back(it->path().lexically_relative(content).generic_string(), it->path());
  }
  std::sort(files.begin(), files.end());
  std::string listing;
  for (const auto& [name, path] : files) {
    listing += name;
    listing += '\0';
    if (auto digest = io::Sha256OfFile(path)) {
      listing += io::HexLower(digest->digest);
    } else {
      // Counted by name only; whoever reads the file reports it.
      Log::Warning("the shipped file \"{}\" could not be read for the content version: {}", path.string(),
                   digest.error().message);
    }
    listing += '\n';
  }
  const auto digest = io::Sha256(io::AsBytes(listing));
  const std::uint32_t stamp =
      ((std::uint32_t{digest[0]} << 24) | (std::uint32_t{digest[1]} << 16) | (std::uint32_t{digest[2]} << 8) | digest[3]) &
      ((1u << 30) - 1);
  return buildVersion + "." + std::to_string(stamp);
}

}  // namespace zarn::client
