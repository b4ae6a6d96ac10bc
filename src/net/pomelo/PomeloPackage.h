#pragma once
// The package layer of the Pomelo protocol: a 4-byte header (type, then the
// body length in 3 bytes, big-endian) and the body.
//
// PackageReader cuts a byte stream into packages whatever the reads look
// like: several packages in one read, one package over many reads. A package
// is handed over as soon as its last byte is in, so a zero-length package
// (a heartbeat) is handed over with its header. A package of an unknown type,
// or whose declared length is over the reader's limit, is refused before any
// of its body is kept, so memory stays bounded by the limit.
#include "platform/io/Bytes.h"
#include "platform/io/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ZarnGamePlay::pomelo {

enum class PackageType : std::uint8_t { Handshake = 1, HandshakeAck = 2, Heartbeat = 3, Data = 4, Kick = 5 };

inline constexpr std::size_t kPackageHeaderSize = 4;
// The largest length that 3 bytes can declare.
inline constexpr std::size_t kMaxPackageBody = 0xFFFFFF;

// Appends one package to out; a body over kMaxPackageBody throws std::length_error.
void AppendPackage(zarn::io::Bytes& out, PackageType type, zarn::io::ByteView body);
[[nodiscard]] zarn::io::Bytes EncodePackage(PackageType type, zarn::io::ByteView body = {});

struct PackageView {
  PackageType type;
  zarn::io::ByteView body;  // valid during the handler's call only
};

class PackageReader {
public:
  // Returns false to stop reading (the connection is being closed).
  using Handler = std::function<bool(const PackageView&)>;

  explicit PackageReader(std::size_t maxBody = kMaxPackageBody) noexcept : maxBody_(maxBody) {}

  // Hands every package that chunk completes to onPackage, in order, and keeps
  // the unfinished rest. After an error, or once the handler said stop, the
  // reader takes no more bytes (Feed returns the same error again).
  zarn::io::Status Feed(zarn::io::ByteView chunk, const Handler& onPackage);

  // Bytes kept of the package being read (for tests).
  [[nodiscard]] std::size_t Pending() const noexcept { return header_.size() + body_.size(); }
  // Body bytes of data packages taken so far, of complete and unfinished ones.
  [[nodiscard]] std::uint64_t DataBodyBytes() const noexcept { return dataBodyBytes_; }

private:
  zarn::io::Status Refuse(std::string message);

  std::size_t maxBody_;
  zarn::io::Bytes header_;   // 0..3 bytes of a header split over reads
  zarn::io::Bytes body_;     // the body so far, of a package split over reads
  PackageType type_ = PackageType::Data;
  std::size_t length_ = 0;   // declared length of the package in body_
  bool inBody_ = false;
  bool stopped_ = false;
  std::uint64_t dataBodyBytes_ = 0;
  std::string error_;
};

}  // namespace ZarnGamePlay::pomelo
