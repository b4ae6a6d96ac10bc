#pragma once
// Ciphers and digests on OpenSSL's EVP interface: AES-256-CBC with PKCS#7
// padding, PBKDF2 with HMAC-SHA1 (RFC 2898), SHA-256, MD5 as 32 lower-case
// hexadecimal digits, and standard padded Base64 without line breaks.
#include "platform/io/Bytes.h"
#include "platform/io/Files.h"
#include "platform/io/Result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::io {

using Sha256Digest = std::array<std::uint8_t, 32>;

// key: 32 bytes, iv: 16 bytes. Decryption fails on a wrong length or padding.
[[nodiscard]] Result<Bytes> Aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plain);
[[nodiscard]] Result<Bytes> Aes256CbcDecrypt(ByteView key, ByteView iv, ByteView cipher);

// A key of `size` bytes derived from the pass phrase and salt with PBKDF2
// (HMAC-SHA1, `iterations` rounds).
[[nodiscard]] Result<Bytes> Pbkdf2HmacSha1(std::string_view passPhrase, ByteView salt, int iterations, std::size_t size);

[[nodiscard]] Sha256Digest Sha256(ByteView bytes);
[[nodiscard]] std::string Md5Hex(ByteView bytes);
// Reads the file in chunks.
[[nodiscard]] Result<std::string> Md5HexOfFile(const Path& path);

// Two lower-case hexadecimal digits per byte, the high half first.
[[nodiscard]] std::string HexLower(ByteView bytes);

[[nodiscard]] std::string Base64Encode(ByteView bytes);
// Strict: only the standard alphabet, length a multiple of 4, padding only at
// the end; anything else gives nothing.
[[nodiscard]] std::optional<Bytes> Base64Decode(std::string_view text);

}  // namespace zarn::io
