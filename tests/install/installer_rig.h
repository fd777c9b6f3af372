#pragma once
// This computer for installer tests: real DOS files on a temporary C: holding
// a program file CRV.EXE, a memory screen whose every shown state is kept,
// scripted keys, the real clock, and COM1 on a given host port device. The
// other computer is a SimulatedDosConsole on the far end of the line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "install/installer.h"
#include "installer_sim_bootstrap.h"
#include "installer_sim_console.h"
#include "platform/display.h"
#include "platform/emulated_cable.h"
#include "platform/host_dos_fs.h"
#include "platform/host_port_hub.h"
#include "platform/keyboard.h"
#include "platform/system_clock.h"
#include "platform/temp_tree.h"
#include "platform/text_screen.h"
#include "records/program_file.h"
#include "records/settings_fakes.h"
#include "shell/computer.h"

namespace crv::install::testing {

// Keeps every state of the screen that was shown.
class RecordingDisplay final : public platform::Display {
 public:
  void present(const platform::TextScreen& screen) override {
    if (!shown.empty() && screen.generation() == last_generation_) return;
    last_generation_ = screen.generation();
    shown.push_back(screen);
  }
  void beep() override { ++beeps; }
  void suspend() override {}
  void resume() override {}
  bool has_colours() const override { return true; }

  static std::string text(const platform::TextScreen& s, int row, int col, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i)
      out.push_back(static_cast<char>(s.cell(row, col + static_cast<int>(i)).ch));
    return out;
  }
  // The first shown screen with `text` at (row, col).
  const platform::TextScreen* first_with(int row, int col, std::string_view want) const {
    for (const platform::TextScreen& s : shown)
      if (text(s, row, col, want.size()) == want) return &s;
    return nullptr;
  }
  bool showed(int row, int col, std::string_view want) const {
    return first_with(row, col, want) != nullptr;
  }

  std::vector<platform::TextScreen> shown;
  int beeps = 0;

 private:
  uint64_t last_generation_ = 0;
};

// The settings the home's CRV.EXE carries, all different from the live ones.
inline records::SettingsBlock file_settings_block() {
  records::SettingsBlock b;
  records::SettingsRecord& r = b.record;
  r.turbo_copy = records::kNo;
  r.confirm_overwrite = records::kNo;
  r.copy_subdirectories = records::kNo;
  r.copy_newer_only = records::kNo;
  r.date_operator = 1;
  r.copy_date = {'0', '2', '-', '0', '3', '-', '9', '1', '\0'};
  r.sort_by = records::kSortExt;
  r.show_hidden = records::kNo;
  r.overwrite_read_only = records::kNo;
  r.only_on_target = records::kNo;
  r.sort_descending = records::kYes;
  r.generate_report = records::kYes;
  r.date_mode = records::kDateToday;
  r.simulate_copy = records::kNo;
  r.right_window_local = records::kYes;
  r.reserved = 0x42;
  r.parallel_mode = records::kYes;
  r.port = 9;
  r.baud_index = 2;
  r.hilight_color = 0x0E;
  r.lolight_color = 0x03;
  r.background_color = 0x10;
  b.port_address = {'0', '2', 'E', '8'};
  return b;
}

inline records::SettingsRecord live_settings() {
  records::SettingsRecord r;
  r.turbo_copy = records::kYes;
  r.confirm_overwrite = records::kYes;
  r.copy_subdirectories = records::kYes;
  r.copy_newer_only = records::kYes;
  r.date_operator = 4;
  r.copy_date = {'1', '1', '/', '2', '8', '/', '0', '4', '\0'};
  r.sort_by = records::kSortDate;
  r.show_hidden = records::kYes;
  r.overwrite_read_only = records::kYes;
  r.only_on_target = records::kYes;
  r.sort_descending = records::kNo;
  r.generate_report = records::kNo;
  r.date_mode = records::kDateGiven;
  r.simulate_copy = records::kYes;
  r.right_window_local = records::kNo;
  r.reserved = 0;
  r.parallel_mode = records::kNo;
  r.port = 0;
  r.baud_index = 7;
  r.hilight_color = 0x0F;
  r.lolight_color = 0x07;
  r.background_color = 0x00;
  return r;
}

// Random bytes with the marker and `block` placed so that the block starts
// at `block_at`.
inline std::vector<uint8_t> program_bytes(size_t size, size_t block_at,
                                          const records::SettingsBlock& block, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(size);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  std::span<const uint8_t> marker = records::settings_marker();
  std::copy(marker.begin(), marker.end(),
            b.begin() + static_cast<std::ptrdiff_t>(block_at - marker.size()));
  records::SettingsBlockBytes enc = records::encode_settings_block(block);
  std::copy(enc.begin(), enc.end(), b.begin() + static_cast<std::ptrdiff_t>(block_at));
  return b;
}

inline std::vector<uint8_t> file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RigOptions {
  std::string com1 = "cable:install:A,paced";
  std::string far_end = "cable:install:B,paced";  // empty: the test makes its own
  size_t program_size = 40000;
  size_t block_at = 32760;  // the block lies across the end of the first 32 KB
  bool with_program = true;
};

class InstallerRig {
 public:
  explicit InstallerRig(const RigOptions& o = {}) : ports(port_config(o.com1), cables) {
    fs.change_dir("C:\\");
    process.env = crv::test::EnvProcess::block({"PATH=C:\\"}, "C:\\CRV.EXE");
    computer.shell.startup_directory = "C:\\";
    computer.settings.live = live_settings();
    if (o.with_program) {
      program = program_bytes(o.program_size, o.block_at, file_settings_block(), 7);
      block_at = o.block_at;
      home.write("CRV.EXE", std::string(program.begin(), program.end()));
    }
    if (!o.far_end.empty()) {
      std::string error;
      auto spec = platform::parse_cable_spec(o.far_end, error);
      if (spec) far_end = cables.open_serial(*spec, error);
    }
  }
  ~InstallerRig() {
    if (console) console->stop();
  }

  static platform::PortConfig port_config(const std::string& com1) {
    platform::PortConfig config;
    config.com.fill(std::string(platform::kNoDevice));
    config.lpt.fill(std::string(platform::kNoDevice));
    config.com[0] = com1;
    return config;
  }

  // The other computer on `line` (the far cable end unless given).
  void start_console(ConsoleSetup setup, platform::SerialDevice* line = nullptr) {
    console = std::make_unique<SimulatedDosConsole>(line ? *line : *far_end, clock, remote.root(),
                                                    std::move(setup));
    console->start();
  }
  // Runs F10 with the given keys; the console is stopped afterwards.
  bool install(const std::vector<platform::BiosKey>& keys) {
    for (const auto& k : keys) keyboard.push(k);
    const bool drawn = remote_install(computer);
    if (console) console->stop();
    return drawn;
  }

  std::filesystem::path remote_file(const std::string& name) const {
    return std::filesystem::path(remote.root()) / name;
  }

  test::TempTree home;
  test::TempTree remote;  // the other computer's current directory
  platform::HostDosFs fs{home.drives()};
  platform::TextScreen screen;
  RecordingDisplay display;
  platform::ScriptedKeyboard keyboard;
  platform::SystemClock clock;
  crv::test::EnvProcess process;
  platform::CableHub cables;
  platform::HostPortHub ports;
  shell::Computer computer{platform::Host{screen, display, keyboard, clock, fs, process, ports}};
  std::unique_ptr<platform::SerialDevice> far_end;
  std::unique_ptr<SimulatedDosConsole> console;
  std::vector<uint8_t> program;
  size_t block_at = 0;
};

// The program file as the other computer must receive it: the home's bytes,
// with the settings block changed exactly as the install changes it.
inline void expect_sent_program(const InstallerRig& rig, uint8_t remote_port, uint8_t agreed) {
  const std::vector<uint8_t> got = file_bytes(rig.remote_file("CRV.EXE"));
  ASSERT_EQ(got.size(), rig.program.size());
  const size_t at = rig.block_at;
  for (size_t i = 0; i < got.size(); ++i) {
    if (i >= at && i < at + records::kSettingsBlockSize) continue;
    ASSERT_EQ(got[i], rig.program[i]) << "byte " << i << " outside the settings block changed";
  }
  const records::SettingsBlock sent =
      records::decode_settings_block(std::span<const uint8_t>(got).subspan(at));
  const records::SettingsBlock file = file_settings_block();
  const records::SettingsRecord live = live_settings();
  const records::SettingsRecord& s = sent.record;
  // This computer's copy options, date range and listing filters...
  EXPECT_EQ(s.turbo_copy, live.turbo_copy);
  EXPECT_EQ(s.confirm_overwrite, live.confirm_overwrite);
  EXPECT_EQ(s.copy_subdirectories, live.copy_subdirectories);
  EXPECT_EQ(s.copy_newer_only, live.copy_newer_only);
  EXPECT_EQ(s.date_operator, live.date_operator);
  EXPECT_EQ(s.copy_date, live.copy_date);
  EXPECT_EQ(s.sort_by, live.sort_by);
  EXPECT_EQ(s.show_hidden, live.show_hidden);
  EXPECT_EQ(s.overwrite_read_only, live.overwrite_read_only);
  EXPECT_EQ(s.only_on_target, live.only_on_target);
  EXPECT_EQ(s.date_mode, live.date_mode);
  EXPECT_EQ(s.simulate_copy, live.simulate_copy);
  // ...a serial cable on the other computer's port at the agreed speed...
  EXPECT_EQ(s.parallel_mode, records::kNo);
  EXPECT_EQ(s.port, remote_port);
  EXPECT_EQ(s.baud_index, agreed);
  // ...and the file's own values everywhere else.
  EXPECT_EQ(s.sort_descending, file.record.sort_descending);
  EXPECT_EQ(s.generate_report, file.record.generate_report);
  EXPECT_EQ(s.right_window_local, file.record.right_window_local);
  // (reading the block puts the reserved byte to 0: the sent byte itself)
  EXPECT_EQ(got[at + records::kBlockRecordOffset + records::settings_offset::kReserved],
            file.record.reserved);
  EXPECT_EQ(s.hilight_color, file.record.hilight_color);
  EXPECT_EQ(s.lolight_color, file.record.lolight_color);
  EXPECT_EQ(s.background_color, file.record.background_color);
  EXPECT_EQ(sent.port_address, file.port_address);
}

inline platform::BiosKey key(char c) { return {static_cast<uint8_t>(c), 0}; }

}  // namespace crv::install::testing
