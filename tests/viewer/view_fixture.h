#pragma once
// Doubles for the viewer tests: a file source in memory that records its
// reads, DOS file services over one host directory (enough to open, seek and
// read files of any size, sparse ones included), a keyboard that runs checks
// between keys, and one computer's viewer on a memory screen.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/bios_key.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/le_bytes.h"
#include "platform/text_screen.h"
#include "records/settings_fakes.h"
#include "records/settings_record.h"
#include "support/dos_fs_stub.h"
#include "ui/console.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menu_engine.h"
#include "viewer/view_indicator.h"
#include "viewer/view_source.h"
#include "viewer/viewer.h"

namespace crv::viewer::testing {

// A file held in memory; every read is recorded by its offset.
class MemoryViewSource final : public ViewSource {
 public:
  explicit MemoryViewSource(std::string contents = {}) : text(std::move(contents)) {}
  ViewRead read_window(uint64_t offset, std::span<uint8_t> buffer) override {
    reads.push_back(offset);
    if (cannot_open) return {ViewReadStatus::kCannotOpen, 0};
    if (offset >= text.size()) return {ViewReadStatus::kOk, 0};
    const size_t n = std::min<size_t>({buffer.size(), kViewReadBytes, text.size() - offset});
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
    return {ViewReadStatus::kOk, n};
  }
  std::string text;
  bool cannot_open = false;
  std::vector<uint64_t> reads;
};

// DOS file services over one host directory, seen as drive C: (every path
// names a file directly in it; "C:\\NAME", "\\NAME" and "name" alike; host
// names are upper case). Only
// what the viewer and the serving side use is there.
class DirDosFs final : public test::DosFsStub {
 public:
  explicit DirDosFs(std::filesystem::path root) : root_(std::move(root)) {}

  platform::DosError last_error() const override { return error_; }

  bool find_first(std::string_view pattern, uint8_t attr_mask, platform::FindBlock& dta) override {
    searched.push_back({std::string(pattern), attr_mask});
    const auto host = host_path(pattern);
    std::error_code ec;
    if (!host || !std::filesystem::exists(*host, ec))
      return fail(platform::DosError::kFileNotFound);
    dta = {};
    const bool dir = std::filesystem::is_directory(*host, ec);
    dta.bytes[platform::FindBlock::kAttrOffset] = dir ? platform::kAttrDirectory : 0;
    const uint64_t size = dir ? 0 : std::filesystem::file_size(*host, ec);
    put_u32le(dta.bytes, platform::FindBlock::kSizeOffset,
              static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFF)));
    put_text(dta.bytes, platform::FindBlock::kNameOffset, platform::FindBlock::kNameSize,
             host->filename().string());
    return true;
  }
  bool find_next(platform::FindBlock&) override { return fail(platform::DosError::kNoMoreFiles); }

  std::optional<platform::FileHandle> open(std::string_view path,
                                           platform::OpenMode mode) override {
    opened.emplace_back(path);
    const auto host = host_path(path);
    std::error_code ec;
    if (mode != platform::OpenMode::kRead || !host ||
        !std::filesystem::is_regular_file(*host, ec)) {
      fail(platform::DosError::kFileNotFound);
      return std::nullopt;
    }
    auto file = std::make_unique<std::ifstream>(*host, std::ios::binary);
    if (!*file) return std::nullopt;
    const platform::FileHandle h = next_handle_++;
    files_[h] = std::move(file);
    return h;
  }
  std::optional<size_t> read(platform::FileHandle h, std::span<uint8_t> buffer) override {
    auto it = files_.find(h);
    if (it == files_.end()) return std::nullopt;
    ++reads;
    it->second->read(reinterpret_cast<char*>(buffer.data()),
                     static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<size_t>(it->second->gcount());
    it->second->clear();
    return n;
  }
  std::optional<uint64_t> seek(platform::FileHandle h, int64_t offset,
                               platform::SeekOrigin origin) override {
    auto it = files_.find(h);
    if (it == files_.end()) return std::nullopt;
    const auto dir = origin == platform::SeekOrigin::kStart     ? std::ios::beg
                     : origin == platform::SeekOrigin::kCurrent ? std::ios::cur
                                                                : std::ios::end;
    it->second->seekg(offset, dir);
    const auto pos = it->second->tellg();
    if (pos < 0) return std::nullopt;
    return static_cast<uint64_t>(pos);
  }
  bool close(platform::FileHandle h) override { return files_.erase(h) == 1; }
  bool drive_exists(uint8_t drive) const override { return drive == 2; }

  size_t open_files() const { return files_.size(); }

  struct Search {
    std::string pattern;
    uint8_t mask;
  };
  std::vector<Search> searched;
  std::vector<std::string> opened;
  int reads = 0;

 private:
  // The last part of a DOS path, as a file of the root directory.
  std::optional<std::filesystem::path> host_path(std::string_view dos) const {
    const size_t slash = dos.find_last_of("\\:");
    const std::string_view name = slash == std::string_view::npos ? dos : dos.substr(slash + 1);
    if (name.empty()) return root_;
    if (name == "." || name == "..") return std::nullopt;
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(ui::upper_case(static_cast<uint8_t>(c)));
    return root_ / upper;
  }
  bool fail(platform::DosError e) {
    error_ = e;
    return false;
  }
  std::filesystem::path root_;
  std::map<platform::FileHandle, std::unique_ptr<std::ifstream>> files_;
  platform::FileHandle next_handle_ = 5;
  platform::DosError error_ = platform::DosError::kNone;
};

// Keys for the screen's key loop, with checks that run when the program asks
// for the next key (so they see the screen as the keys before left it). A
// wait with nothing queued moves the clock on, so pauses end.
class StepKeyboard final : public platform::Keyboard {
 public:
  explicit StepKeyboard(platform::ManualClock& clock) : clock_(clock) {}

  void key(platform::BiosKey k, int times = 1) {
    for (int i = 0; i < times; ++i) steps_.emplace_back(k);
  }
  void text(std::string_view s) {
    for (char c : s) steps_.emplace_back(platform::BiosKey{static_cast<uint8_t>(c), 0});
  }
  void check(std::function<void()> fn) { steps_.emplace_back(std::move(fn)); }
  size_t pending_keys() const {
    size_t n = 0;
    for (const auto& s : steps_) n += std::holds_alternative<platform::BiosKey>(s) ? 1 : 0;
    return n;
  }

  std::optional<platform::BiosKey> peek() override {
    run_checks();
    if (steps_.empty()) return std::nullopt;
    return std::get<platform::BiosKey>(steps_.front());
  }
  platform::BiosKey read() override {
    run_checks();
    if (steps_.empty()) throw platform::ScriptExhausted();
    const auto k = std::get<platform::BiosKey>(steps_.front());
    steps_.pop_front();
    return k;
  }
  bool wait(std::chrono::milliseconds timeout) override {
    run_checks();
    if (!steps_.empty()) return true;
    if (++empty_waits_ > 1000) throw platform::ScriptExhausted();
    clock_.advance_ms(static_cast<uint64_t>(timeout.count()));
    return false;
  }
  uint8_t shift_state() override { return 0; }

 private:
  void run_checks() {
    while (!steps_.empty() && std::holds_alternative<std::function<void()>>(steps_.front())) {
      auto fn = std::move(std::get<std::function<void()>>(steps_.front()));
      steps_.pop_front();
      fn();
    }
  }
  platform::ManualClock& clock_;
  std::deque<std::variant<platform::BiosKey, std::function<void()>>> steps_;
  int empty_waits_ = 0;
};

class CountingHold final : public ui::ControlHold {
 public:
  bool take_control() override {
    ++takes;
    return answers;
  }
  void release_control() override { ++releases; }
  bool answers = true;
  int takes = 0;
  int releases = 0;
};

// Colours that tell the classes apart in the cells.
inline constexpr uint8_t kHi = 0x0E;
inline constexpr uint8_t kLo = 0x03;
inline constexpr uint8_t kBack = 0x10;
inline constexpr uint8_t kLoAttr = kBack | kLo;
inline constexpr uint8_t kHiAttr = kBack | kHi;
inline constexpr uint8_t kRevAttr = kBack | 0x70;
inline constexpr uint8_t kBlankAttr = kBack | 0x0F;

// One computer with a viewer.
struct ViewerRig {
  ViewerRig() {
    settings.hilight_color = kHi;
    settings.lolight_color = kLo;
    settings.background_color = kBack;
    process.env = test::EnvProcess::block({"PATH=C:\\"}, "C:\\CRV.EXE");
  }

  // The text of a screen row (`count` cells from `col`).
  std::string row(int r, int col = 0, int count = 80) const {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(screen.cell(r, c).ch);
    return s;
  }
  // A text line as the viewer shows it: columns 1 to 78, trailing blanks cut.
  std::string text_row(int r) const {
    std::string s = row(r, kViewTextLeft, kViewColumnsShown);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  static constexpr int kViewColumnsShown = 78;

  test::TempDir dir;
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ManualClock clock;
  records::SettingsRecord settings;
  ui::Console console{screen, display, clock, settings};
  StepKeyboard keys{clock};
  ui::Input input{console, keys};
  ui::MenuEngine engine{console};
  CountingHold hold;
  ui::HelpScreens help{console, input, hold};
  DirDosFs fs{dir.path()};
  test::EnvProcess process;
  std::string startup_directory = "C:\\";
  std::vector<uint8_t> transfer = std::vector<uint8_t>(65536);
  int status_lines = 0;

  ViewerServices services(RemoteViewLink* remote = nullptr, platform::DosFs* other_fs = nullptr) {
    return {.console = console,
            .input = input,
            .engine = engine,
            .help = help,
            .hold = hold,
            .fs = other_fs != nullptr ? *other_fs : fs,
            .process = process,
            .startup_directory = startup_directory,
            .transfer_buffer = transfer,
            .remote = remote,
            .draw_status_line = [this] { ++status_lines; }};
  }
  Viewer viewer{services()};

  // A file of the temporary directory, as "C:\\NAME".
  void write_file(const std::string& name, const std::string& contents) {
    std::ofstream(dir.path() / name, std::ios::binary) << contents;
  }
  ViewTarget local(const std::string& name) { return {.name = name, .window_path = "C:\\"}; }
};

// Lines "0001 ...", numbered from 1, each `width` characters before CR LF.
inline std::string numbered_lines(int count, int width = 20) {
  std::string s;
  for (int i = 1; i <= count; ++i) {
    std::string line = std::to_string(i);
    line.insert(0, 6 - line.size(), '0');
    line.resize(static_cast<size_t>(width), '.');
    s += line + "\r\n";
  }
  return s;
}

}  // namespace crv::viewer::testing
