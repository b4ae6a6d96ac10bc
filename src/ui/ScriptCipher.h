#pragma once
// The script files of the downloaded content, plain or enciphered.
//
// An enciphered file starts with the marker 850515 (0x000CFA53) as a
// little-endian 32-bit integer, then the length of the plain script as
// another, then the script enciphered with AES-256-CBC and PKCS#7 padding. The
// 32-byte key comes from PBKDF2 (HMAC-SHA1, 1000 rounds) over the pass phrase
// and the salt; the vector is the vector text's bytes. The three are settings:
// the defaults below are the values the content tools encipher with unless
// they are told others, and a build for real content sets its own.
//
// Any other file is handed to Lua as it stands, its first four bytes included
// (plain source or a precompiled chunk).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ZarnGameUI {

struct ScriptCipherSettings {
  std::string passPhrase = "ZarnLuaPass1";        // 12 ASCII characters
  std::string salt = "ZarnSalt";                  // 8
  std::string vector = "ZarnScriptVect16";        // 16

  friend bool operator==(const ScriptCipherSettings&, const ScriptCipherSettings&) = default;
};

// Takes "scriptPassPhrase", "scriptSalt" and "scriptVector" from a JSON
// object file (each may be absent). A value of the wrong form is logged,
// without the value, and nothing changes. True when every value the file held
// was taken; a missing file changes nothing and is no error.
bool LoadScriptCipherSettings(const std::string& path, ScriptCipherSettings& settings);

class ScriptCipher {
public:
  static constexpr std::uint32_t kMarker = 850515;
  static constexpr int kIterations = 1000;

  explicit ScriptCipher(ScriptCipherSettings settings = {}) : settings_(std::move(settings)) {}

  [[nodiscard]] const ScriptCipherSettings& Settings() const noexcept { return settings_; }
  // New settings; the key is derived again at the next enciphered file.
  void SetSettings(ScriptCipherSettings settings);

  [[nodiscard]] static bool IsEnciphered(std::string_view bytes) noexcept;
  // The bytes Lua gets for a file's contents: the plain script of an
  // enciphered file, any other file unchanged. Nothing, with the reason in
  // `error`, for an enciphered file that does not decipher (wrong key, bad
  // padding, a truncated body) or whose stated length is negative or beyond
  // its plain text; a shorter stated length keeps that many bytes.
  [[nodiscard]] std::optional<std::string> Decode(std::string_view bytes, std::string& error);
  // The enciphered file of a plain script.
  [[nodiscard]] std::optional<std::string> Encode(std::string_view plain, std::string& error);

  // The settings' form: 12, 8 and 16 ASCII characters. False with the reason.
  [[nodiscard]] static bool Check(const ScriptCipherSettings& settings, std::string& error);

private:
  // The key and vector, made once per settings.
  bool Prepare(std::string& error);

  ScriptCipherSettings settings_;
  std::string key_;  // empty until derived
};

}  // namespace ZarnGameUI
