// The table load against a plain read of the same bytes plus the id maps, and
// a cell read by id.
//
// Goals: the load within 1.25x of the plain read (counter "ratio" of
// BM_LoadAgainstPlainRead), and a by-id read under 50 ns.
#include "TableFileWriter.h"
#include "config/BinLoader.h"
#include "config/IdIndexMap.h"
#include "config/LittleEndian.h"
#include "config/TableSchema.h"
#include "platform/engine/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <malloc.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace StaticConfigStructures;

namespace {

int CellWidth(CellKind kind) {
  switch (kind) {
    case CellKind::Int:
    case CellKind::Float:
    case CellKind::Double: return 6;
    case CellKind::String: return 8;
    default: return 4;
  }
}

// Where a file's table lies, for the plain read's id maps.
struct TablePlace {
  std::size_t dataAt;
  int rowSize;
  int rowCount;
};

// One file per known table, about 40 MB in all: rows of number, text, array and
// object cells over pools of a realistic size.
class TableSet {
public:
  TableSet() : folder_(fs::temp_directory_path() / ("zarn_bin_loader_bench_" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::mt19937 random(7);
    for (const TableSchema& table : KnownTables()) Write(table, random);
  }
  ~TableSet() { fs::remove_all(folder_); }

  [[nodiscard]] std::string Folder() const { return folder_.string(); }
  [[nodiscard]] const std::vector<std::pair<std::string, TablePlace>>& Files() const { return files_; }
  [[nodiscard]] std::size_t Bytes() const { return bytes_; }

private:
  void Write(const TableSchema& table, std::mt19937& random) {
    TableFileWriter writer;
    std::vector<QXString> texts;
    for (int k = 0; k < 200; ++k) texts.push_back(writer.AddText("text " + std::to_string(random()) + " of " + std::string(table.name)));
    std::vector<QXPolyArray> arrays;
    for (int k = 0; k < 300; ++k) {
      std::vector<QXPolyValue> values;
      for (int e = 0; e < 4; ++e) values.push_back(e % 2 ? QXPolyValue{kPolyFloat, writer.AddFloat(static_cast<float>(random() % 1000) / 8.0f)}
                                                         : QXPolyValue{kPolyInt, static_cast<int>(random() % 1000)});
      arrays.push_back(writer.AddPolyValues(values));
    }
    const QXPolyArray2D matrix = writer.AddRows(std::span(arrays).first(3));
    std::vector<QXPolyKVPair> entries;
    for (int e = 0; e < 3; ++e) entries.push_back(QXPolyKVPair{texts[static_cast<std::size_t>(e)], QXPolyValue{kPolyInt, e}});
    const QXPolyObject object = writer.AddEntries(entries);

    // global_setting and panel are keyed by string ids.
    const bool stringIds = table.name == "global_setting" || table.name == "panel";
    const int idWidth = stringIds ? 8 : 6;
    std::vector<FieldOffRetInfo> columns{{0, idWidth, 0, table.IdMetaId()}};
    int rowSize = idWidth;
    for (const ColumnSchema& column : table.columns) {
      columns.push_back({rowSize, CellWidth(column.kind), 0, table.MetaId(column)});
      rowSize += CellWidth(column.kind);
    }
    // global_setting and panel hold a few hundred named rows, as in the game.
    const int rowCount = stringIds ? 500 : static_cast<int>(170'000 / rowSize) + 1;
    std::string rows;
    rows.reserve(static_cast<std::size_t>(rowSize) * static_cast<std::size_t>(rowCount));
    for (int row = 0; row < rowCount; ++row) {
      rows += stringIds ? TableFileWriter::StringCell(writer.AddText("setting" + std::to_string(row)))
                        : TableFileWriter::IntCell(1000 + row * 3);
      for (const ColumnSchema& column : table.columns) {
        switch (column.kind) {
          case CellKind::Int: rows += TableFileWriter::IntCell(static_cast<int>(random() % 100000)); break;
          case CellKind::Float:
          case CellKind::Double: rows += TableFileWriter::FloatCell(static_cast<float>(random() % 1000) / 4.0f); break;
          case CellKind::String: rows += TableFileWriter::StringCell(texts[random() % texts.size()]); break;
          case CellKind::IntArray2D:
          case CellKind::FloatArray2D:
          case CellKind::StringArray2D: rows += TableFileWriter::ReferenceCell(matrix.headIndex, matrix.length); break;
          case CellKind::StringIntObject:
          case CellKind::StringFloatObject:
          case CellKind::StringStringObject: rows += TableFileWriter::ReferenceCell(object.headIndex, object.length); break;
          default: {
            const QXPolyArray& a = arrays[random() % arrays.size()];
            rows += TableFileWriter::ReferenceCell(a.headIndex, a.length);
          }
        }
      }
    }
    writer.AddTable(table.name, columns, rows);
    const std::string path = (folder_ / (std::string(table.name) + ".bbb")).string();
    writer.Save(path);
    const std::size_t dataAt = 4 + table.name.size() + 4 + 16 * columns.size() + 4;
    files_.emplace_back(path, TablePlace{dataAt, rowSize, rowCount});
    bytes_ += fs::file_size(path);
  }

  fs::path folder_;
  std::vector<std::pair<std::string, TablePlace>> files_;
  std::size_t bytes_ = 0;
};

const TableSet& Tables() {
  static const TableSet set;
  return set;
}

// What any store of these tables must do at least: read every file whole into
// memory that it keeps, and map each table's ids to rows.
struct PlainStore {
  std::vector<std::unique_ptr<std::byte[]>> files;
  std::vector<IdIndexMap> ids;
};

PlainStore PlainReadAndIdMaps(const TableSet& set) {
  PlainStore store;
  for (const auto& [path, place] : set.Files()) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::size_t>(in.tellg());
    auto bytes = std::make_unique_for_overwrite<std::byte[]>(size);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size));
    IdIndexMap& ids = store.ids.emplace_back();
    ids.Reset(static_cast<std::size_t>(place.rowCount));
    const std::byte* at = bytes.get() + place.dataAt + 2;
    for (int row = 0; row < place.rowCount; ++row, at += place.rowSize) ids.Insert(little_endian::Load<std::int32_t>(at), row);
    store.files.push_back(std::move(bytes));
  }
  return store;
}

void BM_PlainReadAndIdMaps(benchmark::State& state) {
  const TableSet& set = Tables();
  PlainStore store;
  for (auto _ : state) {
    store = PlainReadAndIdMaps(set);  // the previous one is freed here, as a load frees the old store
    benchmark::DoNotOptimize(store);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.Bytes()));
}
BENCHMARK(BM_PlainReadAndIdMaps)->Unit(benchmark::kMillisecond);

void BM_LoadBinaryFile(benchmark::State& state) {
  const TableSet& set = Tables();
  zarn::engine::Log::SetEnabled(false);
  BinLoader loader;
  for (auto _ : state) loader.LoadBinaryFile(set.Folder());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.Bytes()));
  state.counters["tables"] = loader.TableCount();
}
BENCHMARK(BM_LoadBinaryFile)->Unit(benchmark::kMillisecond);

// Both, alternately, so that the ratio compares the same conditions.
void BM_LoadAgainstPlainRead(benchmark::State& state) {
  const TableSet& set = Tables();
  zarn::engine::Log::SetEnabled(false);
  BinLoader loader;
  PlainStore store;
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{}, load{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    store = PlainReadAndIdMaps(set);
    benchmark::DoNotOptimize(store);
    const auto t1 = Clock::now();
    loader.LoadBinaryFile(set.Folder());
    const auto t2 = Clock::now();
    plain += t1 - t0;
    load += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(load) / std::chrono::duration<double>(plain);
  state.counters["MB"] = static_cast<double>(set.Bytes()) / 1e6;
}
BENCHMARK(BM_LoadAgainstPlainRead)->Unit(benchmark::kMillisecond);

void BM_GetIntFieldAsId(benchmark::State& state) {
  const TableSet& set = Tables();
  zarn::engine::Log::SetEnabled(false);
  BinLoader loader;
  loader.LoadBinaryFile(set.Folder());
  // The largest table, with ids in random order.
  int table = 0;
  for (int t = 0; t < loader.TableCount(); ++t) {
    if (loader.GetObjectCount(t) > loader.GetObjectCount(table)) table = t;
  }
  std::vector<int> ids;
  for (int row = 0; row < loader.GetObjectCount(table); ++row) ids.push_back(loader.GetIntField(table, row, 0));
  std::shuffle(ids.begin(), ids.end(), std::mt19937(3));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(loader.GetIntFieldAsId(table, ids[next], 0));
    if (++next == ids.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntFieldAsId);

}  // namespace

int main(int argc, char** argv) {
  // Fixed allocator thresholds for every benchmark alike: glibc's adaptive ones
  // otherwise hand one benchmark fresh pages and the next reused ones, which
  // swamps what is measured.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
