// Reading and sorting a full directory (1424 entries) into a listing half,
// and the sort alone, for each key.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/host_dos_fs.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/menu_engine.h"
#include "windows/read_listing.h"
#include "windows/sort_listing.h"

namespace {

using namespace crv;

// Answers the drawing calls with nothing, so that no time of the shell's own drawing enters the
// figures.
struct QuietMainScreen final : windows::MainScreen {
  void draw_status_line() override {}
  void draw_title_and_frame() override {}
  void write_report_line(std::string_view) override {}
};

// Everything read_listing needs, wired together without a real screen or keyboard. Members are
// built in the order they are declared: console takes screen, display, clock and settings, input
// takes console and keys, and ctx takes nearly all of them, so a member must stay below those it
// is built from.
struct Computer {
  explicit Computer(platform::DriveMap drives) : fs(std::move(drives)) {}
  platform::HostDosFs fs;
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ManualClock clock;
  records::SettingsRecord settings;
  ui::Console console{screen, display, clock, settings};
  platform::ScriptedKeyboard keys;
  ui::Input input{console, keys};
  ui::MenuEngine menus{console};
  QuietMainScreen shell;
  windows::WindowModel model;
  windows::LocalWindowLink link;
  uint8_t pending = 0;
  windows::WindowContext ctx{screen, keys,  fs,    settings, console, input,
                             menus,  shell, model, link,     pending};
};

// Returns the path of a new directory with that many small files, or an empty string when the
// directory cannot be made. The caller removes it.
std::string make_tree(int files) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "crv-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  for (int i = 0; i < files; ++i) {
    char name[16];
    // 7919 shares no factor with 10000, so the numbers do not repeat below 10000 files, yet come
    // in scattered order: 0, 7919, 5838. The extension runs through A to Z, so many files share
    // one.
    std::snprintf(name, sizeof name, "F%04d.%c", (i * 7919) % 10000, 'A' + i % 26);
    std::ofstream(tmpl + "/" + name) << i;
  }
  // A directory changed just now is read again on every search call, since a
  // change within the same instant could go unseen; date it back so that the
  // figure is that of a settled directory.
  std::filesystem::last_write_time(
      tmpl, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  return tmpl;
}

void BM_ReadAndSort1424(benchmark::State& state) {
  const std::string root = make_tree(static_cast<int>(windows::kMaxListingEntries));
  platform::DriveMap drives;
  drives.set('C', root);
  Computer c(drives);
  c.settings.sort_by = static_cast<uint8_t>(state.range(0));
  // Fills in the left header's directory before the loop; the listing itself is read inside it.
  windows::read_current_directory(c.fs, c.model.left_header);
  for (auto _ : state) {
    windows::read_listing(c.ctx);
    benchmark::DoNotOptimize(c.model.listing.bytes().data());
  }
  // A short listing would make the figure look too good, so the run is reported as an error
  // instead.
  if (c.model.listing.entry_count(windows::Half::kLeft) != windows::kMaxListingEntries)
    state.SkipWithError("listing is not full");
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ReadAndSort1424)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_Sort1424(benchmark::State& state) {
  windows::ListingBuffer buf;
  for (size_t i = 0; i < windows::kMaxListingEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04zu.%c", (i * 7919) % 10000,
                  static_cast<char>('A' + i % 26));
    // The attribute is 0x10 for every ninth entry. The other values repeat on purpose of the
    // remainders: 97, 13 and 1000 different ones over 1424 entries, so the sort also meets equal
    // keys.
    buf.set_entry(windows::Half::kLeft, i,
                  windows::make_dir_entry(
                      name, i % 9 == 0 ? 0x10 : 0, static_cast<uint16_t>(i % 97),
                      static_cast<uint16_t>(i % 13), static_cast<uint32_t>(i * 31 % 1000)));
  }
  buf.put_marker(windows::Half::kLeft, windows::kMaxListingEntries, windows::kNoListing);
  // The sort works in place. Without putting this unsorted copy back before each round, every
  // round after the first would sort records already in order.
  const std::vector<uint8_t> original(buf.bytes().begin(), buf.bytes().end());
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(original.begin(), original.end(), buf.bytes().begin());
    state.ResumeTiming();
    // The second argument is the index of the last entry, one less than the count; the marker
    // written above sits right behind it.
    windows::sort_records(buf.half(windows::Half::kLeft), windows::kMaxListingEntries - 1,
                          static_cast<uint8_t>(state.range(0)), false);
  }
}
BENCHMARK(BM_Sort1424)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
