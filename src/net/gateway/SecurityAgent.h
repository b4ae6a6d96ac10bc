#pragma once
// The body cipher of the game gateway: AES-256-CBC with PKCS#7 padding, carried
// as standard padded Base64 without line breaks. The key is the SHA-256 digest
// of the gateway key text's UTF-8 bytes and the IV is the first 16 of those
// bytes (the text itself, not the digest). This is what the gateway speaks, so
// it must stay bit for bit as it is.
//
// Initialize sets the key material once per network start-up; a start-up that
// runs again may set it again while a transfer thread deciphers, so the
// material is swapped whole under a lock and each call works on its own copy
// with its own cipher context. The key text is never logged.
#include "platform/io/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace ZarnSecurity {

class SecurityAgent {
public:
  // Throws std::invalid_argument for an empty key text ("SecurityAgent
  // initialize key") and for one shorter than the 16 bytes the IV needs.
  static void Initialize(std::string_view key);
  [[nodiscard]] static bool IsInitialized() noexcept;
  // Forgets the key material (tests; a client that signs out keeps it).
  static void Reset() noexcept;

  // The Base64 text of the enciphered UTF-8 bytes; nothing after a logged
  // error. Throws std::logic_error before Initialize.
  [[nodiscard]] static std::optional<std::string> EncryptString(std::string_view plainText);
  // The deciphered text (a leading UTF-8 byte-order mark dropped); nothing,
  // with a logged error, for text that is not Base64 or does not decipher
  // (wrong key, bad padding). Throws std::logic_error before Initialize.
  [[nodiscard]] static std::optional<std::string> DecodeString(std::string_view cipherText);

  // The cipher alone, without the Base64 around it (benchmarks and the peer
  // tests compare it with the raw library).
  [[nodiscard]] static std::optional<zarn::io::Bytes> EncryptBytes(zarn::io::ByteView plain);
  [[nodiscard]] static std::optional<zarn::io::Bytes> DecryptBytes(zarn::io::ByteView cipher);
};

}  // namespace ZarnSecurity
