/*
 * Turns the package list's JSON text into AddonInfo entries and back, and answers which packages
 * still have to be fetched. Parse either accepts the whole text or returns one error naming the
 * first bad element, so a caller does not get a half-read list. Parse and Add both look a name up
 * with Find before they append, which keeps names unique and the order that of the first
 * appearance.
 */
#include "update/PackageManifest.h"

#include "update/VersionFiles.h"

#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/io/JsonLoose.h"

#include <fmt/core.h>

#include <algorithm>

namespace ZarnAux {

namespace io = zarn::io;
using AssetBundleManagement::DownloadFlag;
using AssetBundleManagement::StoreLocation;
using io::Json;

namespace {

const char* FlagName(DownloadFlag flag) { return flag == DownloadFlag::Immediately ? "Immediately" : "Deferred"; }
const char* LocationName(StoreLocation location) {
  return location == StoreLocation::App_Built_In ? "App_Built_In" : "Server";
}

io::Error Refused(std::string why) { return io::Error{"PackageManifest.json: " + std::move(why), {}}; }

}  // namespace

std::string AddonInfo::ToString() const {
  return fmt::format("[AddonInfo] name = {0}, isDownload = {1}, flag = {2}, localtion = {3}", name,
                     isDownloaded ? "True" : "False", FlagName(flag), LocationName(location));
}

bool IsBareFileName(std::string_view text) noexcept {
  // The length 3 is given so that the NUL belongs to the searched set; a view made from the bare
  // literal would end before it.
  return !text.empty() && text != "." && text != ".." && text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

io::Result<PackageManifest> PackageManifest::Parse(std::string_view text) {
  PackageManifest manifest;
  // Text of nothing but white space counts as empty too and gives a manifest without packages, not
  // a JSON error.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return manifest;
  std::string error;
  auto json = io::ParseJson(text, &error);
  if (!json) return Refused("not JSON: " + error);
  if (!json->is_array()) return Refused("not a JSON array");
  for (std::size_t i = 0; i < json->size(); ++i) {
    const Json& entry = (*json)[i];
    const auto name = io::JsonMemberAs<std::string>(entry, "name_");
    const Json* flag = io::JsonMember(entry, "flag_");
    const Json* downloaded = io::JsonMember(entry, "hasDownloaded_");
    const Json* location = io::JsonMember(entry, "location_");
    const auto flagValue = flag ? io::JsonLooseAs<int>(*flag) : std::nullopt;
    const auto downloadedValue = downloaded ? LooseBoolean(*downloaded) : std::nullopt;
    const auto locationValue = location ? io::JsonLooseAs<int>(*location) : std::nullopt;
    // The first tests ask whether a value could be read, not what it is, so a stored false passes.
    // The range 0 to 1 must hold before the casts to the enumerations below.
    if (!name || !flagValue || !downloadedValue || !locationValue || *flagValue < 0 || *flagValue > 1 ||
        *locationValue < 0 || *locationValue > 1)
      return Refused(fmt::format("package {} lacks a field or holds one out of range", i));
    if (!IsBareFileName(*name)) return Refused(fmt::format("package {}: \"{}\" is not a bare file name", i, *name));
    // Reached only by entries that passed the checks above: a repeated name with a bad field still
    // fails the whole text.
    if (manifest.Find(*name)) {
      zarn::engine::Log::Warning("PackageManifest.json: package \"{}\" is listed twice; the first entry is kept", *name);
      continue;
    }
    manifest.packages_.push_back(
        {*name, *downloadedValue, static_cast<DownloadFlag>(*flagValue), static_cast<StoreLocation>(*locationValue)});
  }
  return manifest;
}

std::string PackageManifest::Dump(bool extractObb) const {
  Json out = Json::array();
  for (const AddonInfo& info : packages_) {
    Json entry = Json::object();
    entry["name_"] = info.name;
    entry["flag_"] = static_cast<int>(info.flag);
    // With extractObb the stored state is ignored: a Server package is written as downloaded even
    // when isDownloaded is false.
    if (!extractObb) entry["hasDownloaded_"] = info.isDownloaded;
    else if (info.location == StoreLocation::Server) entry["hasDownloaded_"] = true;
    entry["location_"] = static_cast<int>(info.location);
    out.push_back(std::move(entry));
  }
  return io::DumpJson(out);
}

// The pointer leads into packages_, so an Add that grows the vector invalidates it. Null means
// that the name is not listed; the comparison is exact, including case.
AddonInfo* PackageManifest::Find(std::string_view name) noexcept {
  const auto found = std::find_if(packages_.begin(), packages_.end(), [&](const AddonInfo& info) { return info.name == name; });
  return found == packages_.end() ? nullptr : &*found;
}

std::vector<std::string> PackageManifest::MissingImmediately(StoreLocation location) const {
  std::vector<std::string> names;
  for (const AddonInfo& info : packages_)
    if (!info.isDownloaded && info.flag == DownloadFlag::Immediately && info.location == location) names.push_back(info.name);
  return names;
}

bool PackageManifest::AnyMissingImmediately() const noexcept {
  return std::any_of(packages_.begin(), packages_.end(),
                     [](const AddonInfo& info) { return !info.isDownloaded && info.flag == DownloadFlag::Immediately; });
}

// A name already listed leaves the existing entry as it is, its flags included; the new one is
// dropped silently.
void PackageManifest::Add(AddonInfo info) {
  if (!Find(info.name)) packages_.push_back(std::move(info));
}

}  // namespace ZarnAux
