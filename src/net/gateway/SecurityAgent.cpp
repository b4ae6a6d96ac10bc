/*
 * Turns text into Base64 cipher text and back with one process-wide key and IV. Initialize has to
 * come first; the string and byte calls then go through Cipher, which takes a shared pointer to
 * the current material and works on it outside the lock. Use without key material throws, while a
 * failure of the cipher itself is logged and returned as nullopt.
 */
#include "net/gateway/SecurityAgent.h"

#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace ZarnSecurity {
namespace {

using zarn::engine::Log;
namespace io = zarn::io;

struct KeyMaterial {
  io::Sha256Digest key{};
  std::array<std::uint8_t, 16> iv{};
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Callers hold Lock() for as long as they use this reference. The material behind it is const: it
// is replaced, not edited.
std::shared_ptr<const KeyMaterial>& Current() {
  static std::shared_ptr<const KeyMaterial> material;
  return material;
}

// Copies the pointer under the lock and then releases it. The caller's copy keeps a matching key
// and IV alive even if Initialize or Reset replaces them while the cipher is still running.
std::shared_ptr<const KeyMaterial> Material(const char* what) {
  std::shared_ptr<const KeyMaterial> material;
  {
    std::lock_guard guard(Lock());
    material = Current();
  }
  if (!material) throw std::logic_error(std::string("missing argument: ") + what + " (ZarnSecurity.SecurityAgent error : not initialize)");
  return material;
}

std::optional<io::Bytes> Cipher(io::ByteView input, bool encrypt) {
  auto material = Material(encrypt ? "key" : "decrypt : key");
  auto result = encrypt ? io::Aes256CbcEncrypt(material->key, material->iv, input)
                        : io::Aes256CbcDecrypt(material->key, material->iv, input);
  if (!result) {
    Log::Error("ZarnSecurity.SecurityAgent.{} a cryptographic error occurred: {}",
               encrypt ? "EncryptString" : "DecodeString", result.error().message);
    return std::nullopt;
  }
  return std::move(result).value();
}

}  // namespace

void SecurityAgent::Initialize(std::string_view key) {
  // Both checks come before anything is stored, so a refused key leaves the earlier material in
  // force.
  if (key.empty()) throw std::invalid_argument("missing argument: SecurityAgent initialize key");
  if (key.size() < 16) throw std::invalid_argument("SecurityAgent initialize key: the key text needs at least 16 bytes");
  auto material = std::make_shared<KeyMaterial>();
  material->key = io::Sha256(io::AsBytes(key));
  // The size check above keeps this 16-byte copy inside the key text.
  std::memcpy(material->iv.data(), key.data(), material->iv.size());
  {
    std::lock_guard guard(Lock());
    Current() = std::move(material);
  }
  Log::Message("ZarnSecurity.SecurityAgent.EncryptString initialize success");
}

bool SecurityAgent::IsInitialized() noexcept {
  std::lock_guard guard(Lock());
  return Current() != nullptr;
}

void SecurityAgent::Reset() noexcept {
  std::lock_guard guard(Lock());
  Current().reset();
}

std::optional<io::Bytes> SecurityAgent::EncryptBytes(io::ByteView plain) { return Cipher(plain, true); }
std::optional<io::Bytes> SecurityAgent::DecryptBytes(io::ByteView cipher) { return Cipher(cipher, false); }

std::optional<std::string> SecurityAgent::EncryptString(std::string_view plainText) {
  auto bytes = EncryptBytes(io::AsBytes(plainText));
  if (!bytes) return std::nullopt;
  return io::Base64Encode(*bytes);
}

std::optional<std::string> SecurityAgent::DecodeString(std::string_view cipherText) {
  (void)Material("decrypt : key");  // the uninitialised agent fails before the input is looked at
  auto bytes = io::Base64Decode(cipherText);
  if (!bytes) {
    Log::Error("ZarnSecurity.SecurityAgent.DecodeString the text ({} characters) is not Base64", cipherText.size());
    return std::nullopt;
  }
  auto plain = DecryptBytes(*bytes);
  if (!plain) return std::nullopt;
  // This is a view into the bytes of plain, so the result is copied out before plain is destroyed.
  std::string_view text = io::AsText(*plain);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return std::string(text);
}

}  // namespace ZarnSecurity
