#pragma once
// Two whole computers in one process, each on its own thread and its own
// temporary drive C:, joined by the emulated null-modem cable on COM1. Each
// runs start-up and then its main loop; the test types on their keyboards and
// looks at their state by running small tasks on their own threads between
// main-loop passes, so no state is ever touched from two threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cable_pair.h"
#include "platform/display.h"
#include "platform/host_dos_fs.h"
#include "platform/host_port_hub.h"
#include "platform/key_decoder.h"
#include "platform/temp_tree.h"
#include "records/settings_fakes.h"
#include "shell/computer.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace crv::link::testing {

// Keys typed from the test thread. A read with no key waits a bounded time
// and then gives Esc (and notes it), so a missing key fails a test instead
// of hanging it. Once closed, every wait ends at once with Esc.
class SharedKeyboard final : public platform::Keyboard {
 public:
  void push(platform::BiosKey key) {
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
    cv_.notify_all();
  }
  void type(std::string_view text) {
    for (char c : text) push(platform::key_of_byte(static_cast<uint8_t>(c)));
  }
  // Keys given one at a time, each only when the computer waits for a key
  // with none typed: answers to questions that first throw typed keys away.
  void answer(std::string_view text) {
    std::lock_guard lock(mutex_);
    for (char c : text) answers_.push_back(platform::key_of_byte(static_cast<uint8_t>(c)));
  }
  // A key given once `ready()` holds, looked at whenever the computer looks
  // at its keyboard (so on its own thread: `ready` may look at its screen).
  void answer_when(std::function<bool()> ready, platform::BiosKey key,
                   std::function<bool()> give_up = {}) {
    std::lock_guard lock(mutex_);
    when_.push_back({std::move(ready), key, std::move(give_up)});
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    cv_.notify_all();
  }
  std::optional<platform::BiosKey> peek() override {
    std::lock_guard lock(mutex_);
    take_ready_answer();
    if (!keys_.empty()) return keys_.front();
    if (closed_) return platform::keys::kEsc;
    return std::nullopt;
  }
  platform::BiosKey read() override {
    std::unique_lock lock(mutex_);
    // A screen that reads without peeking first (Ztree) still gets the
    // answers that wait for what it shows.
    const auto starve_at = std::chrono::steady_clock::now() + kStarveAfter;
    for (;;) {
      take_ready_answer();
      if (!keys_.empty() || closed_) break;
      if (std::chrono::steady_clock::now() >= starve_at) {
        starved_ = true;
        break;
      }
      cv_.wait_for(lock, kAnswerLookEvery);
    }
    if (keys_.empty()) return platform::keys::kEsc;
    const platform::BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
  }
  bool wait(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mutex_);
    take_ready_answer();
    if (keys_.empty() && !answers_.empty()) {
      keys_.push_back(answers_.front());
      answers_.pop_front();
    }
    return cv_.wait_for(lock, timeout, [&] { return !keys_.empty() || closed_; });
  }
  uint8_t shift_state() override { return 0; }

  size_t pending() const {
    std::lock_guard lock(mutex_);
    return keys_.size() + answers_.size() + when_.size();
  }
  bool starved() const {
    std::lock_guard lock(mutex_);
    return starved_;
  }

 private:
  struct WhenReady {
    std::function<bool()> ready;
    platform::BiosKey key;
    std::function<bool()> give_up;  // the answer is dropped once this holds
  };
  void take_ready_answer() {
    while (keys_.empty() && !when_.empty()) {
      WhenReady& w = when_.front();
      if (w.ready()) {
        keys_.push_back(w.key);
        when_.pop_front();
        return;
      }
      if (!w.give_up || !w.give_up()) return;
      when_.pop_front();
    }
  }

  static constexpr std::chrono::seconds kStarveAfter{20};
  static constexpr std::chrono::milliseconds kAnswerLookEvery{20};
  mutable std::mutex mutex_;
  std::deque<WhenReady> when_;
  std::condition_variable cv_;
  std::deque<platform::BiosKey> keys_;
  std::deque<platform::BiosKey> answers_;
  bool closed_ = false;
  bool starved_ = false;
};

// A serial end whose DSR input reads inverted while `flip_dsr` is set: the
// bits that come over the handshake lines arrive wrong, the UART bytes and
// the pacing line (CTS) stay right.
class FlakyDsrSerial final : public platform::SerialDevice {
 public:
  FlakyDsrSerial(std::unique_ptr<platform::SerialDevice> inner, const std::atomic<bool>& flip)
      : inner_(std::move(inner)), flip_(flip) {}
  bool set_speed(uint32_t baud) override { return inner_->set_speed(baud); }
  bool data_ready() override { return inner_->data_ready(); }
  bool transmitter_empty() override { return inner_->transmitter_empty(); }
  std::optional<uint8_t> read_byte() override { return inner_->read_byte(); }
  void write_byte(uint8_t byte) override { inner_->write_byte(byte); }
  void write_modem_control(uint8_t mcr) override { inner_->write_modem_control(mcr); }
  uint8_t read_modem_status() override { return look(inner_->read_modem_status()); }
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override {
    return inner_->wait_event(look(msr_seen), timeout_us);
  }

 private:
  uint8_t look(uint8_t msr) const {
    return flip_.load() ? static_cast<uint8_t>(msr ^ platform::kMsrDsr) : msr;
  }
  std::unique_ptr<platform::SerialDevice> inner_;
  const std::atomic<bool>& flip_;
};

class FlakyDsrHub final : public platform::PortHub {
 public:
  FlakyDsrHub(platform::PortHub& inner, const std::atomic<bool>& flip)
      : inner_(inner), flip_(flip) {}
  uint16_t bios_com_address(int index) override { return inner_.bios_com_address(index); }
  uint16_t bios_lpt_address(int index) override { return inner_.bios_lpt_address(index); }
  std::unique_ptr<platform::SerialDevice> open_serial(uint16_t base) override {
    auto dev = inner_.open_serial(base);
    if (!dev) return nullptr;
    return std::make_unique<FlakyDsrSerial>(std::move(dev), flip_);
  }
  std::unique_ptr<platform::ParallelDevice> open_parallel(uint16_t base) override {
    return inner_.open_parallel(base);
  }

 private:
  platform::PortHub& inner_;
  const std::atomic<bool>& flip_;
};

// One computer on one end of the cable.
class Node {
 public:
  Node(platform::CableHub& cables, const std::string& end, bool parallel = false)
      : host_ports_(one_port_config(parallel, end), cables), ports_(host_ports_, flip_dsr) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node() { stop(); }

  // Runs start-up with `record` as the program file carries it, then the
  // main loop, on the node's own thread.
  // Changes the drive map (tree as C:) before start.
  std::function<void(platform::DriveMap&)> adjust_drives;

  void start(records::SettingsRecord record = remote_settings(false)) {
    platform::DriveMap drives = tree.drives();
    if (adjust_drives) adjust_drives(drives);
    fs_ = std::make_unique<platform::HostDosFs>(drives);
    computer_ = std::make_unique<shell::Computer>(
        platform::Host{screen_, display_, keys, clock_, *fs_, process_, ports_});
    shell::bind_shell_handlers(*computer_);
    if (configure) configure(*computer_);
    thread_ = std::thread([this, record] {
      shell::StartupInput in;
      in.block.record = record;
      if (shell::startup(*computer_, in, nullptr)) started_fail_ = true;
      while (!stop_.load()) {
        run_tasks();
        if (computer_->shell.quit || started_fail_) {
          std::unique_lock lock(mutex_);
          cv_.wait_for(lock, std::chrono::milliseconds(20));
          continue;
        }
        shell::main_loop_pass(*computer_);
      }
      run_tasks();
    });
  }

  void stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    keys.close();
    cv_.notify_all();
    thread_.join();
  }

  // Runs `f(computer)` on the node's thread and returns its result. A node
  // that does not get to it within a minute is stuck: the test run ends.
  template <class F>
  auto run(F f) {
    using R = decltype(f(*computer_));
    auto task = std::make_shared<std::packaged_task<R()>>([this, f] { return f(*computer_); });
    auto result = task->get_future();
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back([task] { (*task)(); });
      cv_.notify_all();
    }
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      // Stuck: show what its screen says (read racily, the run ends here).
      std::fprintf(stderr, "a computer did not answer for a minute; its screen:\n");
      for (int row = 0; row < platform::kScreenRows; ++row)
        std::fprintf(stderr, "%s\n", screen_text(*computer_, row).c_str());
      std::abort();
    }
    return result.get();
  }

  // Polls `pred(computer)` on the node's thread until it holds or the time
  // runs out.
  template <class P>
  bool wait_until(P pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (run(pred)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // `key` typed once the screen shows `text` somewhere.
  void answer_when_shown(const std::string& text, platform::BiosKey key) {
    keys.answer_when([this, text] { return screen_shows(*computer_, text); }, key);
  }
  // The same for a question that may not come: once `instead` shows, the
  // answer is given up.
  void answer_if_shown(const std::string& text, platform::BiosKey key, const std::string& instead) {
    keys.answer_when([this, text] { return screen_shows(*computer_, text); }, key,
                     [this, instead] { return screen_shows(*computer_, instead); });
  }
  static bool screen_shows(shell::Computer& c, const std::string& text) {
    for (int row = 0; row < platform::kScreenRows; ++row)
      if (screen_text(c, row).find(text) != std::string::npos) return true;
    return false;
  }

  // The text of a screen row, read on the node's thread.
  std::string row_text(int row, int from = 0, int to = platform::kScreenCols) {
    return run([&](shell::Computer& c) { return screen_text(c, row, from, to); });
  }
  static std::string screen_text(shell::Computer& c, int row, int from = 0,
                                 int to = platform::kScreenCols) {
    std::string s;
    for (int col = from; col < to; ++col)
      s.push_back(static_cast<char>(c.host.screen.cell(row, col).ch));
    return s;
  }

  static records::SettingsRecord remote_settings(bool parallel = false) {
    records::SettingsRecord r = records::factory_settings();
    r.right_window_local = records::kNo;
    r.parallel_mode = parallel ? records::kYes : records::kNo;
    r.port = parallel ? kPortLpt1 : 0;  // LPT1 or COM1
    r.baud_index = 7;
    r.turbo_copy = records::kYes;
    return r;
  }

  bool started_fail() const { return started_fail_.load(); }
  // The command tail start-up reads ("nightly" runs NIGHTLY.CVB); set it
  // before start().
  void set_command_tail(const std::string& tail) { process_.tail = tail; }
  // The DOS environment block (where CRV.EXE is found); before start().
  void set_environment(std::vector<uint8_t> block) { process_.env = std::move(block); }

  test::TempTree tree;
  SharedKeyboard keys;
  std::atomic<bool> flip_dsr{false};
  // Runs on the test thread before start-up (hooks, bounds).
  std::function<void(shell::Computer&)> configure;

 private:
  void run_tasks() {
    std::deque<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(tasks_);
    }
    for (auto& t : now) t();
  }

  platform::HostPortHub host_ports_;
  FlakyDsrHub ports_;
  platform::TextScreen screen_;
  platform::NullDisplay display_;
  SteadyClock clock_;
  test::EnvProcess process_;
  std::unique_ptr<platform::HostDosFs> fs_;
  std::unique_ptr<shell::Computer> computer_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> started_fail_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
};

// Two nodes on cable "link": A on end A, B on end B (of the serial cable
// on COM1, or the parallel cable on LPT1).
struct TwoComputers {
  explicit TwoComputers(const std::string& options = "unpaced", bool parallel = false)
      : a(cables, "cable:link:A," + options, parallel),
        b(cables, "cable:link:B," + options, parallel) {}
  void start() {
    a.start();
    b.start();
  }
  platform::CableHub cables;
  Node a;
  Node b;
};

// The names of a listing half, in order.
inline std::vector<std::string> listing_names(const shell::Computer& c, windows::Half h) {
  std::vector<std::string> out;
  const windows::ListingBuffer& l = c.window_model.listing;
  if (!l.has_listing(h)) return out;
  for (size_t i = 0; i < l.entry_count(h); ++i)
    out.emplace_back(windows::record_name(l.record(h, i)));
  return out;
}

inline std::vector<uint8_t> listing_tags(const shell::Computer& c, windows::Half h) {
  std::vector<uint8_t> out;
  const windows::ListingBuffer& l = c.window_model.listing;
  if (!l.has_listing(h)) return out;
  for (size_t i = 0; i < l.entry_count(h); ++i)
    out.push_back(l.record(h, i)[windows::dir_entry_offset::kTag]);
  return out;
}

}  // namespace crv::link::testing
