#pragma once
// The gateway's secrets and the build's application id: the gateway key (16
// printable ASCII characters; the body cipher and the request signature), the
// developer token (32 lower-case letters and digits; the developer sign-in)
// and the application id (one letter or digit).
//
// The build carries none of them: they are settings, read from a JSON object
// file (the client's "config.local.json" in its persistent folder, and a file
// named on its command line, which keeps the values themselves out of the
// process list) under "gatewayKey", "developerToken" and "appId". Each value
// is checked for its form; one of the wrong form is refused by name and the
// earlier value stays. No value is ever logged. Main thread.
#include <string>
#include <string_view>

class GatewaySettings {
public:
  // The empty text while not configured.
  [[nodiscard]] static const std::string& GatewayKey() noexcept;
  [[nodiscard]] static const std::string& DeveloperToken() noexcept;
  [[nodiscard]] static const std::string& AppId() noexcept;

  // False (logged, without the value) for a value of the wrong form.
  static bool SetGatewayKey(std::string_view key);
  static bool SetDeveloperToken(std::string_view token);
  static bool SetAppId(std::string_view id);

  [[nodiscard]] static bool IsGatewayKey(std::string_view text) noexcept;
  [[nodiscard]] static bool IsDeveloperToken(std::string_view text) noexcept;
  [[nodiscard]] static bool IsAppId(std::string_view text) noexcept;

  // Takes the three keys a file holds (any may be absent). A missing file is
  // no error; an unreadable or malformed one is logged and changes nothing.
  // True when the file was read and every value it held had the right form.
  static bool LoadFromFile(const std::string& path);
  // Forgets every value (tests).
  static void Reset();
};
