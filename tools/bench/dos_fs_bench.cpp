// The host drives under the loads of the file windows and of a copy: a full
// listing (1424 entries), the per-name searches of a listing refresh, and
// creating many files in one directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_dos_fs.h"
#include "platform/short_names.h"

namespace {

using crv::platform::DriveMap;
using crv::platform::FindBlock;
using crv::platform::HostDosFs;

class BenchTree {
 public:
  BenchTree() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "crv-bench-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? std::filesystem::canonical(tmpl).string() : std::string{};
  }
  ~BenchTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }
  // `count` files, every third one with a long name that needs an alias.
  void fill(int count) const {
    for (int i = 0; i < count; ++i) {
      std::string name = i % 3 ? "f" + std::to_string(i) + ".txt"
                               : "Long file name " + std::to_string(i) + ".text";
      std::ofstream(root_ + "/" + name) << i;
    }
    // Old enough that a listing read now may be kept.
    std::filesystem::last_write_time(
        root_, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  DriveMap drives() const {
    DriveMap map;
    map.set('C', root_);
    return map;
  }

 private:
  std::string root_;
};

int list_all(HostDosFs& fs, uint8_t mask) {
  FindBlock dta;
  int n = 0;
  for (bool ok = fs.find_first("C:\\*.*", mask, dta); ok; ok = fs.find_next(dta)) ++n;
  return n;
}

void BM_ListDirectory(benchmark::State& state) {
  BenchTree tree;
  tree.fill(static_cast<int>(state.range(0)));
  HostDosFs fs(tree.drives());
  for (auto _ : state) benchmark::DoNotOptimize(list_all(fs, 0x17));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListDirectory)->Arg(100)->Arg(1424);

// A fresh instance each time: the directory is read and named anew.
void BM_ListDirectoryUncached(benchmark::State& state) {
  BenchTree tree;
  tree.fill(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HostDosFs fs(tree.drives());
    benchmark::DoNotOptimize(list_all(fs, 0x17));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListDirectoryUncached)->Arg(1424);

// The refresh after the DOS shell: one search per listed name.
void BM_SearchEachName(benchmark::State& state) {
  BenchTree tree;
  tree.fill(static_cast<int>(state.range(0)));
  HostDosFs fs(tree.drives());
  std::vector<std::string> names;
  FindBlock dta;
  for (bool ok = fs.find_first("*.*", 0x17, dta); ok; ok = fs.find_next(dta))
    names.push_back(dta.name());
  for (auto _ : state)
    for (const auto& n : names) benchmark::DoNotOptimize(fs.find_first(n, 0x17, dta));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_SearchEachName)->Arg(1424);

// The same right after the directory changed (back from the DOS shell): its
// listing is read again each time, as the change may be too recent to show
// in the modification time.
void BM_SearchEachNameRecentlyChanged(benchmark::State& state) {
  BenchTree tree;
  tree.fill(static_cast<int>(state.range(0)));
  HostDosFs fs(tree.drives());
  std::vector<std::string> names;
  FindBlock dta;
  for (bool ok = fs.find_first("*.*", 0x17, dta); ok; ok = fs.find_next(dta))
    names.push_back(dta.name());
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::last_write_time(tree.root(), std::filesystem::file_time_type::clock::now());
    state.ResumeTiming();
    for (const auto& n : names) benchmark::DoNotOptimize(fs.find_first(n, 0x17, dta));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_SearchEachNameRecentlyChanged)->Arg(1424)->Unit(benchmark::kMillisecond);

// The target side of a copy: create, write and close files one by one into
// a directory that keeps changing.
void BM_CreateFiles(benchmark::State& state) {
  const uint8_t data[512] = {};
  BenchTree tree;
  HostDosFs fs(tree.drives());
  int round = 0;
  for (auto _ : state) {
    std::string dir = "D" + std::to_string(round++);
    fs.make_dir(dir);
    for (int i = 0; i < state.range(0); ++i) {
      auto h = fs.create(dir + "\\F" + std::to_string(i) + ".DAT", 0x20);
      fs.write(*h, data);
      fs.close(*h);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateFiles)->Arg(100)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_AssignShortNames(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < state.range(0); ++i)
    names.push_back("Quarterly report " + std::to_string(i) + ".xlsx");
  for (auto _ : state) benchmark::DoNotOptimize(crv::platform::assign_short_names(names));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssignShortNames)->Arg(1424)->Arg(20000);

}  // namespace
