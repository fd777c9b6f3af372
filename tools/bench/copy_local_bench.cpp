// Local copy against cp on the same disk: one 1 GiB file, and a directory
// of 10,000 small files sent by a directory walk. Each run reports the
// seconds of both and their ratio (crv_vs_cp).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/copy_context.h"
#include "commands/copy_local.h"
#include "commands/copy_runs.h"
#include "platform/display.h"
#include "platform/host_dos_fs.h"
#include "platform/keyboard.h"
#include "platform/system_clock.h"
#include "platform/text_screen.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/menu_engine.h"
#include "windows/read_listing.h"
#include "windows/window_context.h"

namespace {

using namespace crv;
using Clock = std::chrono::steady_clock;

// Owns a fresh temporary directory with src and dst in it and removes the whole tree when it goes
// out of scope, so runs do not see each other's files.
class BenchDir {
 public:
  BenchDir() {
    // mkdtemp overwrites the six X's in place, so the template must be a modifiable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "crv-copy-bench-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? std::filesystem::canonical(tmpl).string() : std::string{};
    std::filesystem::create_directories(root_ + "/src");
    std::filesystem::create_directories(root_ + "/dst");
  }
  ~BenchDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// Main-screen hooks that draw nothing, which keeps their cost out of the timings.
struct QuietScreen final : windows::MainScreen {
  void draw_status_line() override {}
  void draw_title_and_frame() override {}
  void write_report_line(std::string_view) override {}
};

struct BatchShell final : commands::CopyShell {
  bool batch_running() override { return true; }  // the summary does not wait
};

// One computer in Local mode: left window C:\SRC, right window C:\DST.
struct Rig {
  // Both windows lie on drive C:, which is mapped to the benchmark's directory, so C:\SRC is its
  // src and C:\DST its dst.
  explicit Rig(const BenchDir& dir) : fs(drives(dir)) {
    settings.right_window_local = records::kYes;
    // Needed by the small-files run, whose tagged entry is a directory.
    settings.copy_subdirectories = records::kYes;
    model.left_header.set_path("C:\\SRC");
    model.right_header.set_path("C:\\DST");
  }
  static platform::DriveMap drives(const BenchDir& dir) {
    platform::DriveMap map;
    map.set('C', dir.root());
    return map;
  }
  // right_current selects the window that read_listing works on. The right one is read first so
  // that the left window, the source of the copy, is current when the copy starts.
  void read_listings() {
    model.right_current = true;
    windows::read_listing(win);
    model.right_current = false;
    windows::read_listing(win);
    model.load_window_state();
  }

  platform::HostDosFs fs;
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ScriptedKeyboard keyboard;
  platform::SystemClock clock;  // the copy sizes its steps by real time
  records::SettingsRecord settings;
  ui::Console console{screen, display, clock, settings};
  ui::Input input{console, keyboard};
  ui::MenuEngine menus{console};
  QuietScreen main_screen;
  windows::WindowModel model;
  windows::LocalWindowLink link;
  uint8_t pending_operation = 0;
  // Members are built in the order they are declared. win is made from the ones above it and ctx
  // from win, so neither may be moved up.
  windows::WindowContext win{screen, keyboard,    fs,    settings, console,          input,
                             menus,  main_screen, model, link,     pending_operation};
  commands::CopyState state;
  commands::NoCopyReport report;
  BatchShell shell;
  commands::CopyContext ctx{win, state, report, shell};
};

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Returns the wall time of one cp command, or -1 when it fails. The time includes starting the
// shell and the cp process.
double run_cp(const std::string& args) {
  const auto t0 = Clock::now();
  if (std::system(("cp " + args).c_str()) != 0) return -1;
  return seconds_since(t0);
}

void write_big_file(const std::string& path, uint64_t size) {
  std::vector<char> block(1 << 20);
  // The low byte of i * 131 + 7 gives 7, 138, 13 and so on. As 131 is odd, all 256 values occur
  // before the pattern repeats.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
  std::ofstream out(path, std::ios::binary);
  // Writes the same 1 MiB block until the size is reached; min() cuts the last one, so 1.5 MiB
  // would be one full block and one of 512 KiB.
  for (uint64_t done = 0; done < size; done += block.size())
    out.write(block.data(),
              static_cast<std::streamsize>(std::min<uint64_t>(block.size(), size - done)));
}

// Both copies start from the same state: nothing left to write back.
void settle() { sync(); }

struct Times {
  double crv_sum = 0, cp_sum = 0;
  // Larger than any real run, so the first add() replaces both values.
  double crv_best = 1e9, cp_best = 1e9;
  int runs = 0;
  void add(double crv_s, double cp_s) {
    crv_sum += crv_s;
    cp_sum += cp_s;
    crv_best = std::min(crv_best, crv_s);
    cp_best = std::min(cp_best, cp_s);
    ++runs;
  }
};

void report(benchmark::State& state, const Times& t) {
  state.counters["crv_s"] = t.crv_sum / t.runs;
  state.counters["cp_s"] = t.cp_sum / t.runs;
  // A ratio of sums, so longer runs weigh more. With 2 s and 4 s against 1 s and 4 s it gives 6 /
  // 5 = 1.2, where the mean of the two ratios would be 1.5.
  state.counters["crv_vs_cp"] = t.cp_sum > 0 ? t.crv_sum / t.cp_sum : 0;
  // The two best times may come from different iterations.
  state.counters["best_crv_vs_cp"] = t.crv_best / t.cp_best;
}

void BM_LocalCopyLargeFile(benchmark::State& state) {
  // The argument is in MiB: 1024 << 20 is 1 GiB.
  const uint64_t size = static_cast<uint64_t>(state.range(0)) << 20;
  BenchDir dir;
  write_big_file(dir.root() + "/src/big.dat", size);
  Times times;
  for (auto _ : state) {
    // A new Rig for each iteration starts with an empty work list. Building it is not timed,
    // because the benchmark takes its time from SetIterationTime.
    Rig rig(dir);
    platform::FindBlock dta;
    // The work entry is filled from a directory search and appended by hand, so
    // local_send_work_list is timed without reading listings or walking directories.
    rig.fs.find_first("C:\\SRC\\BIG.DAT", 0x17, dta);
    commands::WorkEntry e;
    e.name = dta.name();
    e.size = dta.size();
    e.attr = dta.attr();
    e.date = dta.date();
    e.time = dta.time();
    rig.state.work_list.append(e);
    // Each copy runs on a settled disk with the other's file removed, in
    // alternating order, so that neither pays for the other's write-back.
    const std::string cp_args = dir.root() + "/src/big.dat " + dir.root() + "/dst/cp.dat";
    // The clock covers the copy alone: settling comes before it and the removal after it. Removing
    // the target makes the next copy create its file anew.
    auto crv_copy = [&] {
      settle();
      const auto t0 = Clock::now();
      const bool ok = commands::local_send_work_list(rig.ctx);
      const double t = seconds_since(t0);
      if (!ok) state.SkipWithError("copy failed");
      std::filesystem::remove(dir.root() + "/dst/big.dat");
      return t;
    };
    auto cp_copy = [&] {
      settle();
      const double t = run_cp(cp_args);
      std::filesystem::remove(dir.root() + "/dst/cp.dat");
      return t;
    };
    double t = 0, c = 0;
    // times.runs goes up once per iteration, in add(). Runs 0, 2 and 4 start with our copy and 1,
    // 3 and 5 with cp, so six iterations give each order three turns.
    if (times.runs % 2 == 0) {
      t = crv_copy();
      c = cp_copy();
    } else {
      c = cp_copy();
      t = crv_copy();
    }
    // Our own time becomes the benchmark's time; cp's shows up in the counters alone.
    state.SetIterationTime(t);
    times.add(t, c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
  report(state, times);
}
BENCHMARK(BM_LocalCopyLargeFile)
    ->Arg(1024)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LocalCopySmallFiles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchDir dir;
  std::filesystem::create_directories(dir.root() + "/src/small");
  // The names stay within 8.3: with 10,000 files the longest is f9999.txt.
  for (int i = 0; i < count; ++i)
    std::ofstream(dir.root() + "/src/small/f" + std::to_string(i) + ".txt")
        << std::string(1000, 'x');
  // Sources are old directories: their listings may be kept while copying.
  const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  // This has to follow the creation of the files, because a new entry renews the modification time
  // of its directory.
  for (const char* d : {"/src/small", "/src", "/dst", ""})
    std::filesystem::last_write_time(dir.root() + d, hour_ago);
  Times times;
  for (auto _ : state) {
    Rig rig(dir);
    rig.read_listings();
    // The listing ends at a marker record, not at a stored count. Tagging SMALL makes copy_tagged
    // take that directory, so the walk through it is part of the measured time.
    for (size_t i = 0; !rig.model.listing.is_marker(windows::Half::kLeft, i); ++i) {
      auto rec = rig.model.listing.record(windows::Half::kLeft, i);
      if (windows::record_name(rec) == "SMALL") rec[windows::dir_entry_offset::kTag] = 0xFF;
    }
    settle();
    const auto t0 = Clock::now();
    commands::copy_tagged(rig.ctx);
    const double t = seconds_since(t0);
    state.SetIterationTime(t);
    // Writes out what our copy left in memory, so that cp does not share the disk with it.
    settle();
    times.add(t, run_cp("-r " + dir.root() + "/src/small " + dir.root() + "/dst/cpsmall"));
    std::filesystem::remove_all(dir.root() + "/dst/small");
    std::filesystem::remove_all(dir.root() + "/dst/cpsmall");
    // The deletions are written out here, outside both timings.
    settle();
  }
  // Counts files, so the rate is reported in files per second.
  state.SetItemsProcessed(static_cast<int64_t>(count) * state.iterations());
  report(state, times);
}
BENCHMARK(BM_LocalCopySmallFiles)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
