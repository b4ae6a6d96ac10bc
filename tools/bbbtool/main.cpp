// bbbtool: writes table files from JSON descriptions and prints loaded tables.
//
//   bbbtool build SRC.json OUT.bbb
//   bbbtool dump DIR_OR_FILE [--table NAME] [--id ID]
#include "TableDump.h"
#include "TableJsonCompiler.h"
#include "config/BinLoader.h"
#include "platform/engine/Log.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: bbbtool build SRC.json OUT.bbb\n"
    "       bbbtool dump DIR_OR_FILE [--table NAME] [--id ID]\n";

// Status 2 marks a wrong command line, while 1 marks work that failed.
int Usage() {
  std::cerr << kUsage;
  return 2;
}

int Build(const std::string& source, const std::string& output) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << "bbbtool: cannot open \"" << source << "\"\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    CompileTableFile(text.str(), output);
  } catch (const std::exception& e) {
    // The exception names the table, row and column but not the file, so the source path is added
    // here.
    std::cerr << "bbbtool: " << source << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

int Dump(const std::vector<std::string>& args) {
  DumpOptions options;
  std::string path;
  for (std::size_t k = 0; k < args.size(); ++k) {
    // Takes the next argument as the value whatever it looks like, and a repeated option keeps the
    // last one. An option at the very end has no value and falls through to the usage text, as
    // does a second path.
    if ((args[k] == "--table" || args[k] == "--id") && k + 1 < args.size()) {
      (args[k] == "--table" ? options.table : options.id) = args[k + 1];
      ++k;
    } else if (path.empty() && !args[k].starts_with("--")) {
      path = args[k];
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  BinLoader loader;
  try {
    // A single file is passed as a list of one; any other path goes to LoadBinaryFile.
    if (std::filesystem::is_regular_file(path)) {
      const std::vector<std::string> files{path};
      loader.LoadTableFiles(files);
    } else {
      loader.LoadBinaryFile(path);
    }
  } catch (const std::exception& e) {
    std::cerr << "bbbtool: " << e.what() << '\n';
    return 1;
  }
  const int rows = DumpTables(loader, options, std::cout);
  // Zero rows is an error only when a table or id was asked for; an unfiltered dump of nothing
  // succeeds.
  if ((options.table || options.id) && rows == 0) {
    std::cerr << "bbbtool: no row matched\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Build needs exactly two paths, while Dump checks its own arguments.
  if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
  if (!args.empty() && args[0] == "dump") return Dump({args.begin() + 1, args.end()});
  return Usage();
}
