#pragma once
// The client's settings files: "config.local.json" of the persistent folder
// (crash-report credentials, the gateway's values and the script cipher's) and the file named by
// --gateway-settings. Each is checked before its values are taken: a file that
// is a folder, cannot be read or is not a JSON object is an error naming it,
// and a key the client does not know (a misspelt one) is warned about.
#include <string>

namespace zarn::client {

// config.local.json at path; a missing file is no error. False with the
// reason in error.
[[nodiscard]] bool LoadLocalSettings(const std::string& path, std::string& error);
// The --gateway-settings file, which must exist.
[[nodiscard]] bool LoadGatewaySettings(const std::string& path, std::string& error);

}  // namespace zarn::client
