/*
 * Turns script bytes into what Lua gets, and back into the enciphered form. Decode looks at the
 * marker first, so plain files pass without a key or valid settings. Decode of a marked file and
 * Encode both go through Prepare, which checks the settings and derives the key on first use, then
 * keeps it in key_. Nothing locks key_, so one object must not be used from two threads at once.
 */
#include "ui/ScriptCipher.h"

#include "platform/io/Bytes.h"
#include "platform/io/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"

#include <nlohmann/json.hpp>

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace ZarnGameUI {
namespace {

constexpr std::size_t kHeader = 8;

// The caller makes sure that four bytes exist from `at` on. The cast to unsigned char stops sign
// extension: the marker's bytes 53 FA 0C 00 give 0x000CFA53, but a signed FA would set the upper
// bits too.
std::uint32_t ReadLittle32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

void WriteLittle32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Refuses NUL, 127 and bytes from 128 up, whether char is signed or not. Empty text passes, so
// Check compares the length as well.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 127; });
}

}  // namespace

bool LoadScriptCipherSettings(const std::string& path, ScriptCipherSettings& settings) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  const auto file = zarn::io::Files::ReadText(path);
  if (!file) {
    zarn::engine::Log::Warning("script cipher settings: {}", file.error().message);
    return false;
  }
  const auto doc = nlohmann::json::parse(*file, nullptr, /*allow_exceptions=*/false);
  // A text that does not parse gives a discarded value, which is no object either, so broken JSON
  // ends here too.
  if (!doc.is_object()) {
    zarn::engine::Log::Warning("script cipher settings: \"{}\" is not a JSON object", path);
    return false;
  }
  // The file's values go into a copy, so a bad one leaves the caller's settings whole. Keys the
  // file lacks keep their current values, and Check then judges the mixture.
  ScriptCipherSettings next = settings;
  const std::pair<const char*, std::string*> keys[] = {
      {"scriptPassPhrase", &next.passPhrase}, {"scriptSalt", &next.salt}, {"scriptVector", &next.vector}};
  for (const auto& [key, field] : keys) {
    const auto it = doc.find(key);
    if (it == doc.end()) continue;
    if (!it->is_string()) {
      zarn::engine::Log::Warning("script cipher settings \"{}\": \"{}\" is not a text; the settings stay", path, key);
      return false;
    }
    *field = it->get<std::string>();
  }
  std::string error;
  if (!ScriptCipher::Check(next, error)) {
    zarn::engine::Log::Warning("script cipher settings \"{}\": {}; the settings stay", path, error);
    return false;
  }
  settings = std::move(next);
  return true;
}

// Equal settings keep the derived key and save the 1000 rounds. The form is not checked here; bad
// settings show up as an error from Prepare.
void ScriptCipher::SetSettings(ScriptCipherSettings settings) {
  if (settings == settings_) return;
  settings_ = std::move(settings);
  key_.clear();
}

bool ScriptCipher::IsEnciphered(std::string_view bytes) noexcept {
  return bytes.size() >= 4 && ReadLittle32(bytes, 0) == kMarker;
}

bool ScriptCipher::Check(const ScriptCipherSettings& s, std::string& error) {
  auto fits = [&error](std::string_view what, const std::string& text, std::size_t size) {
    if (text.size() == size && IsAscii(text)) return true;
    error = fmt::format("the script {} must be {} ASCII characters", what, size);
    return false;
  };
  return fits("pass phrase", s.passPhrase, 12) && fits("salt", s.salt, 8) && fits("vector", s.vector, 16);
}

// A failure leaves key_ empty, so the next call tries again. The 32 is the key length in bytes
// that AES-256 needs.
bool ScriptCipher::Prepare(std::string& error) {
  if (!key_.empty()) return true;
  if (!Check(settings_, error)) return false;
  auto key = zarn::io::Pbkdf2HmacSha1(settings_.passPhrase, zarn::io::AsBytes(settings_.salt), kIterations, 32);
  if (!key) {
    error = key.error().message;
    return false;
  }
  key_.assign(reinterpret_cast<const char*>(key->data()), key->size());
  return true;
}

std::optional<std::string> ScriptCipher::Decode(std::string_view bytes, std::string& error) {
  if (!IsEnciphered(bytes)) return std::string(bytes);
  if (bytes.size() < kHeader) {
    error = "enciphered script without its length";
    return std::nullopt;
  }
  if (!Prepare(error)) return std::nullopt;
  // The size test above makes this read valid. Length bytes FF FF FF FF come out as -1 and are
  // refused, which also makes the later cast to size_t sound.
  const auto stated = static_cast<std::int32_t>(ReadLittle32(bytes, 4));
  if (stated < 0) {
    error = fmt::format("enciphered script states a negative length ({})", stated);
    return std::nullopt;
  }
  auto plain = zarn::io::Aes256CbcDecrypt(zarn::io::AsBytes(key_), zarn::io::AsBytes(settings_.vector),
                                          zarn::io::AsBytes(bytes.substr(kHeader)));
  if (!plain) {
    error = "enciphered script does not decipher (wrong key, bad padding or a truncated body)";
    return std::nullopt;
  }
  if (static_cast<std::size_t>(stated) > plain->size()) {
    error = fmt::format("enciphered script states {} bytes but deciphers to {}", stated, plain->size());
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(plain->data()), static_cast<std::size_t>(stated));
}

std::optional<std::string> ScriptCipher::Encode(std::string_view plain, std::string& error) {
  if (!Prepare(error)) return std::nullopt;
  // The length must fit the signed 32 bits that Decode reads. The margin of 32 covers the 8-byte
  // header and up to 16 bytes of padding; a 20-byte script, for instance, gives a 32-byte body and
  // a 40-byte file.
  if (plain.size() > static_cast<std::size_t>(INT32_MAX) - 32) {
    error = "script too large to encipher";
    return std::nullopt;
  }
  auto body = zarn::io::Aes256CbcEncrypt(zarn::io::AsBytes(key_), zarn::io::AsBytes(settings_.vector), zarn::io::AsBytes(plain));
  if (!body) {
    error = body.error().message;
    return std::nullopt;
  }
  std::string out;
  out.reserve(kHeader + body->size());
  WriteLittle32(out, kMarker);
  WriteLittle32(out, static_cast<std::uint32_t>(plain.size()));
  out.append(reinterpret_cast<const char*>(body->data()), body->size());
  return out;
}

}  // namespace ZarnGameUI
