#pragma once
// Writes small bundle files for the engine's and the shell's bundle tests, and
// the bytes of a tiny picture and sound.
#include "platform/io/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zarn::engine::testing {

using BundleEntries = std::vector<std::pair<std::string, std::string>>;

inline void WriteBundle(const std::filesystem::path& path, const BundleEntries& entries) {
  std::filesystem::create_directories(path.parent_path());
  auto writer = io::ZipWriter::Create(path);
  ASSERT_TRUE(writer.ok());
  for (const auto& [name, bytes] : entries) ASSERT_TRUE(writer->AddBytes(name, io::AsBytes(bytes)).ok());
  ASSERT_TRUE(writer->Close().ok());
}

// A 1 x 1 opaque red PNG.
inline std::string RedPixelPng() {
  static const std::uint8_t bytes[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return {reinterpret_cast<const char*>(bytes), sizeof bytes};
}

// A mono 8-bit WAVE of `samples` samples at `rate` per second.
inline std::string Wave(std::uint32_t rate, std::uint32_t samples) {
  auto u32 = [](std::uint32_t v) {
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
  };
  auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
  std::string fmt = u16(1) + u16(1) + u32(rate) + u32(rate) + u16(1) + u16(8);
  std::string data(samples, char(0x80));
  return "RIFF" + u32(4 + 8 + 16 + 8 + samples) + "WAVE" + "fmt " + u32(16) + fmt + "data" + u32(samples) + data;
}

}  // namespace zarn::engine::testing
