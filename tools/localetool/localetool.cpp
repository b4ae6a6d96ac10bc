// localetool SRC.json OUT.bbb
//
// Writes a locale text file from a JSON list of keys and texts:
//
//   [ {"key": "ui_button_ok", "text": "OK"}, {"key": "ui_button_retry", "text": "Retry"} ]
//
// The texts are joined into the file's one text in list order, and each key
// gets the range of its text there. A key listed twice keeps both entries (the
// client reads the first), so the list is written exactly as given.
#include "config/RegionTextFile.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"

#include <fmt/core.h>

#include <cstdio>
#include <exception>

namespace {

int Fail(const std::string& message) {
  fmt::print(stderr, "localetool: {}\n", message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 3) {
    fmt::print(stderr, "usage: localetool SRC.json OUT.bbb\n");
    return 2;
  }
  const std::string source = argv[1], target = argv[2];
  auto text = zarn::io::Files::ReadText(source);
  if (!text) return Fail(fmt::format("cannot read {}: {}", source, text.error().message));
  std::string error;
  const auto list = zarn::io::ParseJson(*text, &error);
  if (!list) return Fail(fmt::format("{} is not JSON: {}", source, error));
  if (!list->is_array()) return Fail(fmt::format("{}: expected a list of {{\"key\", \"text\"}} objects", source));

  RegionTextFileBuilder builder;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& item = (*list)[i];
    const auto key = zarn::io::JsonMemberAs<std::string>(item, "key");
    const auto value = zarn::io::JsonMemberAs<std::string>(item, "text");
    if (!key || !value) return Fail(fmt::format("{}: item {} needs the strings \"key\" and \"text\"", source, i));
    builder.Add(*key, *value);
  }
  const std::string bytes = builder.Bytes();
  if (auto written = zarn::io::Files::ReplaceAtomically(target, zarn::io::AsBytes(bytes)); !written)
    return Fail(fmt::format("cannot write {}: {}", target, written.error().message));
  fmt::print("localetool: {} keys written to {}\n", builder.File().entries.size(), target);
  return 0;
} catch (const std::exception& e) {
  return Fail(e.what());
}
