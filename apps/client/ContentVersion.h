#pragma once
// The application's version for the shipped content it runs on. What an update
// leaves in the persistent folder is kept for as long as the stored
// "clientVersion" equals the application's version, so content shipped anew
// under an unchanged build version would run under an older update's bundles,
// tables, locale text and scripts. The version therefore carries a stamp of
// the shipped files that the persistent folder takes over (the folders
// "AssetBundles", "Configs" and "Lua" of the content): the build's dotted
// version, ".", and the stamp as a decimal number below 2^30, so that the
// version stays a dotted decimal text for the gateway's minimum-version rule.
#include <filesystem>
#include <string>

namespace zarn::client {

[[nodiscard]] std::string ShippedContentVersion(const std::string& buildVersion, const std::filesystem::path& content);

}  // namespace zarn::client
