// The directory tree: walking a drive (which rescans each parent after every
// subdirectory), and reading a full 4 KB tree file, the case the cache file
// exists to make cheap.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/host_dos_fs.h"
#include "ztree/tree_build.h"
#include "ztree/tree_cache.h"

namespace {

using crv::ztree::DirTree;

// A throwaway directory tree on the host, served as drive C. The destructor deletes the whole
// tree, so a reference from fs() must not outlive this object.
class BenchDrive {
 public:
  // `wide` directories in the root, each with `deep` levels below it.
  BenchDrive(int wide, int deep) {
    // mkdtemp overwrites the X's in place, so it needs a writable string, and tmpl holds the real
    // name afterwards.
    std::string tmpl = (std::filesystem::temp_directory_path() / "crv-tree-bench-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? std::filesystem::canonical(tmpl).string() : std::string{};
    for (int i = 0; i < wide; ++i) {
      std::string dir = root_ + "/d" + std::to_string(i);
      // With wide 50 and deep 2 the first path is /d0/s0/s1; create_directories makes the parents
      // too, giving 50 x 3 = 150 directories.
      for (int j = 0; j < deep; ++j) dir += "/s" + std::to_string(j);
      std::filesystem::create_directories(dir);
    }
    // Dated back only once everything exists, since creating a subdirectory renews its parent's
    // time. A directory that looks just changed would be read again on each search and distort the
    // figures.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      std::filesystem::last_write_time(e.path(), past);
    // The recursive iterator visits what lies below root_ but not root_ itself.
    std::filesystem::last_write_time(root_, past);
    crv::platform::DriveMap map;
    map.set('C', root_);
    fs_ = std::make_unique<crv::platform::HostDosFs>(map);
  }
  ~BenchDrive() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  crv::platform::HostDosFs& fs() { return *fs_; }

 private:
  std::string root_;
  std::unique_ptr<crv::platform::HostDosFs> fs_;
};

void BM_WalkTree(benchmark::State& state) {
  BenchDrive drive(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  crv::ztree::TreeBuilder builder;
  DirTree tree;
  for (auto _ : state) {
    const auto result =
        crv::ztree::walk_tree(drive.fs(), 'C', builder, tree, [] { return false; });
    benchmark::DoNotOptimize(result);
  }
  // Read after the loop, so it describes the tree left by the last walk.
  state.counters["nodes"] = tree.node_count();
}
BENCHMARK(BM_WalkTree)->Args({50, 2})->Args({300, 0})->Unit(benchmark::kMillisecond);

void BM_ReadTreeFile(benchmark::State& state) {
  BenchDrive drive(0, 0);
  DirTree tree('C');
  // The append in the condition does the work: DIR0, DIR1 and so on are added under the same
  // parent until the tree refuses one more, which leaves it full.
  for (int i = 0; tree.append(1, "DIR" + std::to_string(i)); ++i) {
  }
  // Written once before the loop, so only the reading is timed.
  crv::ztree::write_tree_cache(drive.fs(), tree);
  for (auto _ : state) {
    auto read = crv::ztree::read_tree_cache(drive.fs(), 'C');
    benchmark::DoNotOptimize(read);
  }
  state.counters["nodes"] = tree.node_count();
}
BENCHMARK(BM_ReadTreeFile)->Unit(benchmark::kMicrosecond);

}  // namespace
