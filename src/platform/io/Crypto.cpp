/*
 * Wraps OpenSSL's EVP calls for encryption, key derivation and digests, and converts bytes to and
 * from hexadecimal and Base64 text. Both cipher directions share one routine that checks sizes,
 * runs a context and trims the output. The in-memory digests share one helper, while the file
 * digest feeds a context chunk by chunk. Bad input and failed set-up of a cipher come back as an
 * error Result or an empty optional, and no changing state is kept between calls.
 */
#include "platform/io/Crypto.h"

#include <openssl/evp.h>

#include <fmt/core.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace zarn::io {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
struct DigestContextFree {
  void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

Result<Bytes> Aes256Cbc(ByteView key, ByteView iv, ByteView input, bool encrypt) {
  // EVP gets bare pointers and reads 32 and 16 bytes whatever the views' lengths are, so the sizes
  // must be checked before the set-up.
  if (key.size() != 32 || iv.size() != 16)
    return Error{fmt::format("AES-256-CBC needs a 32-byte key and a 16-byte IV, not {} and {}", key.size(), iv.size()), {}};
  // EVP counts in int. The margin of 32 keeps the narrowed size, and the sum of length and tail
  // below, inside its range.
  if (input.size() > static_cast<std::size_t>(INT_MAX) - 32) return Error{"AES-256-CBC input too large", {}};
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
    return Error{"cannot set up AES-256-CBC", {}};
  // Padding adds 1 to 16 bytes when encrypting: 5 bytes become 16, and 16 become 32. One spare
  // block therefore covers the longest result, and decrypting needs no more.
  Bytes out(input.size() + 16);
  int length = 0, tail = 0;
  // Update writes the blocks it can finish, and Final appends the last one after them. When
  // decrypting, the padding is checked in Final.
  if (EVP_CipherUpdate(context.get(), out.data(), &length, input.data(), static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), out.data() + length, &tail) != 1)
    return Error{encrypt ? "AES-256-CBC encryption failed" : "AES-256-CBC decryption failed (wrong key or padding)", {}};
  out.resize(static_cast<std::size_t>(length + tail));
  return out;
}

// The caller provides the room, since no size is passed: 32 bytes for SHA-256, 16 for MD5.
void DigestInto(const EVP_MD* type, ByteView bytes, std::uint8_t* out) {
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &size, type, nullptr);
}

}  // namespace

Result<Bytes> Aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plain) { return Aes256Cbc(key, iv, plain, true); }
Result<Bytes> Aes256CbcDecrypt(ByteView key, ByteView iv, ByteView cipher) { return Aes256Cbc(key, iv, cipher, false); }

Result<Bytes> Pbkdf2HmacSha1(std::string_view passPhrase, ByteView salt, int iterations, std::size_t size) {
  // Both lengths are narrowed to int in the call below, so larger ones are refused here; the
  // output is limited to 1 to 1024 bytes.
  if (iterations < 1 || size == 0 || size > 1024 || passPhrase.size() > static_cast<std::size_t>(INT_MAX) ||
      salt.size() > static_cast<std::size_t>(INT_MAX))
    return Error{fmt::format("PBKDF2 cannot derive {} bytes in {} rounds", size, iterations), {}};
  Bytes key(size);
  if (PKCS5_PBKDF2_HMAC_SHA1(passPhrase.data(), static_cast<int>(passPhrase.size()), salt.data(), static_cast<int>(salt.size()),
                             iterations, static_cast<int>(size), key.data()) != 1)
    return Error{"PBKDF2 key derivation failed", {}};
  return key;
}

Sha256Digest Sha256(ByteView bytes) {
  Sha256Digest digest{};
  DigestInto(EVP_sha256(), bytes, digest.data());
  return digest;
}

std::string Md5Hex(ByteView bytes) {
  std::array<std::uint8_t, 16> digest{};
  DigestInto(EVP_md5(), bytes, digest.data());
  return HexLower(digest);
}

Result<std::string> Md5HexOfFile(const Path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::error_code code(errno, std::generic_category());
    return Error{fmt::format("cannot open \"{}\": {}", path.string(), code.message()), code};
  }
  DigestContext context(EVP_MD_CTX_new());
  EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal can interrupt the read before any byte arrives; nothing was consumed, so the same
    // read is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may overwrite errno.
      std::error_code code(errno, std::generic_category());
      ::close(fd);
      return Error{fmt::format("cannot read \"{}\": {}", path.string(), code.message()), code};
    }
    if (n == 0) break;
    EVP_DigestUpdate(context.get(), chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::array<std::uint8_t, 16> digest{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(context.get(), digest.data(), &size);
  return HexLower(digest);
}

std::string HexLower(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // For example, 0x3f gives '3' from the high half, then 'f' from the low one.
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0f];
  }
  return out;
}

std::string Base64Encode(ByteView bytes) {
  // EVP_EncodeBlock takes an int length: larger inputs go in slices of a
  // multiple of 3 bytes, which encode to the same text.
  constexpr std::size_t kSlice = 3 * (1 << 28);
  // A full slice is 805306368 bytes and encodes to 1073741824 characters, both within int. Only
  // the last slice can end in padding, so the joined text has none in the middle.
  if (bytes.size() > kSlice) return Base64Encode(bytes.first(kSlice)) + Base64Encode(bytes.subspan(kSlice));
  // Four characters for each started group of 3 bytes: 4 bytes make 2 groups, so 8 characters.
  // EVP_EncodeBlock also writes a closing zero, which falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  // One table look-up per character: replies of the game gateway are large Base64 texts.
  static constexpr auto kAlphabet = [] {
    std::array<bool, 256> table{};
    for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
      table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  bool allInAlphabet = true;
  // Only the one or two trailing '=' found above are left out, so an '=' elsewhere fails the
  // look-up. White space fails too, although EVP_DecodeBlock would skip it at the ends.
  for (std::size_t i = 0; i < text.size() - padding; ++i) allInAlphabet &= kAlphabet[static_cast<unsigned char>(text[i])];
  if (!allInAlphabet) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes; those are cut below.
  Bytes out(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // "QQ==" decodes to 3 bytes with padding 2, which leaves the single byte 'A'.
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

}  // namespace zarn::io
