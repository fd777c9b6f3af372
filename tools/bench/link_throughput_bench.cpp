// Data-block throughput of the link over the paced emulated cable, as a
// fraction of the line rate (baud / 10 bytes a second): 115200 and 9600 baud,
// Turbo Copy Mode on and off, with the handshake-line channel working (the
// emulated cable crosses RTS/CTS and DTR/DSR) and switched off on both sides
// (what a three-wire cable gives).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link/block_protocol.h"
#include "platform/emulated_cable.h"
#include "platform/host_port_hub.h"

namespace {

using namespace crv;

// Two link endpoints, each a Side with its own port hub, clock, driver and protocol, are joined by
// one in-memory cable, and whole data blocks are sent from A to B. Side A sends on the benchmark
// thread while B receives on a second thread, since each end has to run its half of the exchange
// at the same time. The user interface is stubbed out with empty methods, but the clock is real.
// The measured time, set by hand for each iteration, becomes the reported share of the line rate.
class BenchUi final : public link::LinkUi {
 public:
  void write_tty(std::string_view) override {}
  void write_at(int, int, std::string_view) override {}
  std::optional<platform::BiosKey> peek_key() override { return std::nullopt; }
  platform::BiosKey read_key() override { return {}; }
  void invalidate_remote_listing() override {}
  void set_copy_aborted(uint8_t) override {}
  void set_cursor_moved_and_listing_changed() override {}
};

class SteadyClock final : public platform::Clock {
 public:
  // The count starts at the steady clock's epoch, not at midnight, so only differences between
  // ticks mean anything here. It wraps to 0 at kTicksPerDay, as a time-of-day counter does.
  uint32_t ticks() override {
    return static_cast<uint32_t>(static_cast<double>(monotonic_us()) / 1e6 *
                                 platform::kTicksPerSecond) %
           platform::kTicksPerDay;
  }
  platform::DosDate date() override { return {}; }
  platform::DosTime time() override { return {}; }
  uint64_t monotonic_ms() override { return monotonic_us() / 1000; }
  uint64_t monotonic_us() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  void sleep_ms(uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void sleep_us(uint32_t us) override {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
  }
};

struct Side {
  Side(platform::CableHub& cables, const std::string& end)
      : hub(config(end), cables), driver(clock), protocol(driver, ui) {}
  static platform::PortConfig config(const std::string& end) {
    platform::PortConfig c;
    // Every port is set to "none" first, so the hub has just the one cable end, on the first COM
    // port.
    for (auto& d : c.com) d = "none";
    for (auto& d : c.lpt) d = "none";
    c.com[0] = end;
    return c;
  }
  // Members are built in this order, and the constructor depends on it: the driver is given the
  // clock, and the protocol is given the driver and the ui, so each must already exist.
  platform::HostPortHub hub;
  SteadyClock clock;
  BenchUi ui;
  link::PortDriver driver;
  link::BlockProtocol protocol;
};

// Arguments: baud index, Turbo, handshake lines on, block length.
void BM_DataBlockLineFraction(benchmark::State& state) {
  const auto baud_index = static_cast<uint8_t>(state.range(0));
  const bool turbo = state.range(1) != 0;
  const bool seven_wire = state.range(2) != 0;
  const auto length = static_cast<size_t>(state.range(3));
  platform::CableHub cables;
  Side a(cables, "cable:bench:A,paced");
  Side b(cables, "cable:bench:B,paced");
  for (Side* s : {&a, &b}) {
    s->driver.calibrate_timing();
    if (!s->driver.select_port(s->hub, link::kPortCom1, "03F8")) {
      state.SkipWithError("no cable");
      return;
    }
    s->driver.program_uart(baud_index);
    // Both ends get the same chunk settings; the resulting chunk size of side A appears in the
    // label.
    s->driver.set_chunk_size(false, turbo, baud_index);
    if (!seven_wire) s->driver.disable_seven_wire();
  }
  std::vector<uint8_t> data(length), got(length);
  // Since 13 is odd, each run of 256 bytes holds every byte value once: 7, 20, 33 and so on, with
  // i = 20 giving 267, stored as 11. A lost or shifted byte therefore shows up in the comparison.
  for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 13 + 7);
  double seconds = 0;
  int failures = 0;
  for (auto _ : state) {
    bool received = false;
    // The clock starts before the receiver thread does and is read after the join, so starting and
    // joining the thread count as part of the transfer.
    const auto start = std::chrono::steady_clock::now();
    std::thread receiver([&] { received = b.protocol.receive_data(got); });
    const bool sent = a.protocol.send_data(data) == link::SendResult::ok;
    // The lambda writes received and got by reference, so neither may be read until this join
    // returns.
    receiver.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    // A block counts as good only if both ends report success and the bytes match. Since got keeps
    // the bytes of the previous iteration, a match alone would prove nothing after the first one.
    // The time of a failed block still enters the rate, so read line_fraction together with the
    // failures counter.
    failures += !(sent && received && got == data);
  }
  // A byte takes ten bit times on the line. At 115200 baud that is 11520 bytes a second, so 65535
  // bytes need at least about 5.7 s, and 16384 bytes at 9600 baud about 17 s; hence the low
  // iteration count below.
  const double line_rate = link::kBaudTable[baud_index].baud / 10.0;
  const double rate =
      static_cast<double>(length) * static_cast<double>(state.iterations()) / seconds;
  state.counters["line_fraction"] = rate / line_rate;
  state.counters["failures"] = failures;
  state.SetBytesProcessed(static_cast<int64_t>(length) * state.iterations());
  state.SetLabel(std::string(link::kBaudTable[baud_index].text) + (turbo ? "turbo " : "") +
                 (seven_wire ? "7-wire" : "3-wire") + " chunk " +
                 std::to_string(a.driver.chunk_size));
}
BENCHMARK(BM_DataBlockLineFraction)
    ->ArgNames({"baud", "turbo", "7wire", "bytes"})
    ->Args({7, 1, 0, 65535})
    ->Args({7, 0, 0, 65535})
    ->Args({7, 1, 1, 65535})
    ->Args({7, 0, 1, 65535})
    ->Args({3, 1, 0, 16384})
    ->Args({3, 0, 0, 16384})
    ->Args({3, 1, 1, 16384})
    ->Args({3, 0, 1, 16384})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
