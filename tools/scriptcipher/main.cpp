// Enciphers a Lua script as the client's script loader reads it:
//   scriptcipher IN OUT [--pass-phrase TEXT] [--salt TEXT] [--vector TEXT]
// Without the options the client's default settings are used.
#include "ui/ScriptCipher.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: scriptcipher IN OUT [--pass-phrase TEXT] [--salt TEXT] [--vector TEXT]\n", stderr);
    return 2;
  }
  ZarnGameUI::ScriptCipherSettings settings;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--pass-phrase") settings.passPhrase = argv[i + 1];
    else if (option == "--salt") settings.salt = argv[i + 1];
    else if (option == "--vector") settings.vector = argv[i + 1];
    else {
      std::fprintf(stderr, "scriptcipher: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "scriptcipher: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ZarnGameUI::ScriptCipher cipher(settings);
  std::string error;
  const auto out = cipher.Encode(plain, error);
  if (!out) {
    std::fprintf(stderr, "scriptcipher: %s\n", error.c_str());
    return 1;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(out->data(), static_cast<std::streamsize>(out->size()));
  if (!file) {
    std::fprintf(stderr, "scriptcipher: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
