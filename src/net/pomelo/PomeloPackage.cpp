/*
 * Frames bodies as packages and cuts incoming bytes back into them. The reader alternates between
 * collecting a header and collecting a body, and keeps that state between calls to Feed. Whatever
 * lies complete in one chunk bypasses the buffers, and the handler then sees the chunk's own
 * bytes. A refused header or a handler returning false ends reading for good.
 */
#include "net/pomelo/PomeloPackage.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

namespace ZarnGamePlay::pomelo {

using zarn::io::ByteView;
using zarn::io::Bytes;
using zarn::io::Error;
using zarn::io::Status;

void AppendPackage(Bytes& out, PackageType type, ByteView body) {
  if (body.size() > kMaxPackageBody) throw std::length_error("package body over 16 MiB");
  const auto length = static_cast<std::uint32_t>(body.size());
  out.push_back(static_cast<std::uint8_t>(type));
  // A body of 300 bytes is written as 0x00 0x01 0x2C.
  out.push_back(static_cast<std::uint8_t>(length >> 16));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), body.begin(), body.end());
}

Bytes EncodePackage(PackageType type, ByteView body) {
  Bytes out;
  out.reserve(kPackageHeaderSize + body.size());
  AppendPackage(out, type, body);
  return out;
}

namespace {

bool KnownType(std::uint8_t type) noexcept { return type >= 1 && type <= 5; }

}  // namespace

Status PackageReader::Refuse(std::string message) {
  stopped_ = true;
  error_ = std::move(message);
  header_.clear();
  Bytes().swap(body_);
  return Error{error_, {}};
}

Status PackageReader::Feed(ByteView chunk, const Handler& onPackage) {
  // An empty error_ means the handler asked to stop, which counts as success.
  if (stopped_) return error_.empty() ? Status() : Status(Error{error_, {}});
  std::size_t at = 0;
  while (at < chunk.size()) {
    if (!inBody_) {
      // The header: straight from the chunk when it is all there.
      std::uint8_t head[kPackageHeaderSize];
      if (header_.empty() && chunk.size() - at >= kPackageHeaderSize) {
        std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(at), kPackageHeaderSize, head);
        at += kPackageHeaderSize;
      } else {
        // Takes only what the header still lacks: with 1 byte kept, at most 3 more.
        std::size_t take = std::min(kPackageHeaderSize - header_.size(), chunk.size() - at);
        header_.insert(header_.end(), chunk.begin() + static_cast<std::ptrdiff_t>(at),
                       chunk.begin() + static_cast<std::ptrdiff_t>(at + take));
        at += take;
        if (header_.size() < kPackageHeaderSize) break;
        std::copy_n(header_.begin(), kPackageHeaderSize, head);
        header_.clear();
      }
      if (!KnownType(head[0])) return Refuse(fmt::format("package of unknown type {}", head[0]));
      std::size_t length = (std::size_t{head[1]} << 16) | (std::size_t{head[2]} << 8) | head[3];
      // Checked before the length is used to reserve memory or wait for a body.
      if (length > maxBody_)
        return Refuse(fmt::format("package of {} bytes is over the limit of {}", length, maxBody_));
      type_ = static_cast<PackageType>(head[0]);
      length_ = length;
      // The whole body in this chunk: handed over without a copy.
      if (chunk.size() - at >= length) {
        // Counted before the handler runs, so a total read there includes this package.
        if (type_ == PackageType::Data) dataBodyBytes_ += length;
        bool go = onPackage({type_, chunk.subspan(at, length)});
        at += length;
        if (!go) {
          // The rest of the chunk is dropped unread.
          stopped_ = true;
          return {};
        }
        continue;
      }
      inBody_ = true;
      body_.reserve(std::min<std::size_t>(length, 1 << 20));  // grows with what arrives
    }
    // Stops at this package's end, since the bytes after it are the next header.
    std::size_t take = std::min(length_ - body_.size(), chunk.size() - at);
    body_.insert(body_.end(), chunk.begin() + static_cast<std::ptrdiff_t>(at),
                 chunk.begin() + static_cast<std::ptrdiff_t>(at + take));
    at += take;
    if (type_ == PackageType::Data) dataBodyBytes_ += take;
    if (body_.size() < length_) break;
    inBody_ = false;
    // The local keeps the bytes alive during the handler's call, while body_ is reset to empty
    // because the next split package measures its progress by body_.size().
    Bytes body = std::move(body_);
    body_ = Bytes();
    if (!onPackage({type_, body})) {
      stopped_ = true;
      return {};
    }
  }
  return {};
}

}  // namespace ZarnGamePlay::pomelo
