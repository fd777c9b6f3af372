// Speed of the emulated cable: bytes through one end pair, the wake-up
// latency of a byte answered by another thread, and what an idle wait costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/emulated_cable.h"

namespace {

using crv::platform::CableHub;
using crv::platform::EmulatedSerial;

crv::platform::CableSpec spec(const std::string& text) {
  std::string error;
  return *crv::platform::parse_cable_spec(text, error);
}

// A cable directory for the file-backed hub, removed afterwards.
struct BenchDir {
  BenchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "crv-bench-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

void BM_UnpacedBytesOneThread(benchmark::State& state) {
  BenchDir dir;
  CableHub hub = state.range(0) ? CableHub(dir.path) : CableHub();
  std::string error;
  auto a = hub.open_serial(spec("cable:b:A,unpaced"), error);
  auto b = hub.open_serial(spec("cable:b:B,unpaced"), error);
  for (auto _ : state) {
    for (int i = 0; i < 256; ++i) a->write_byte(static_cast<uint8_t>(i));
    for (int i = 0; i < 256; ++i) benchmark::DoNotOptimize(b->read_byte());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256);
  state.SetLabel(state.range(0) ? "file" : "memory");
}
BENCHMARK(BM_UnpacedBytesOneThread)->Arg(0)->Arg(1);

// One byte out, the echo thread wakes and answers, this thread wakes again.
void BM_EchoRoundTrip(benchmark::State& state) {
  BenchDir dir;
  CableHub hub = state.range(0) ? CableHub(dir.path) : CableHub();
  std::string error;
  auto a = hub.open_serial(spec("cable:e:A,unpaced"), error);
  auto b = hub.open_serial(spec("cable:e:B,unpaced"), error);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    while (!stop.load()) {
      if (b->data_ready()) {
        b->write_byte(*b->read_byte());
      } else {
        b->wait_event(b->read_modem_status(), 10'000);
      }
    }
  });
  for (auto _ : state) {
    a->write_byte(0x55);
    while (!a->data_ready()) a->wait_event(a->read_modem_status(), 100'000);
    benchmark::DoNotOptimize(a->read_byte());
  }
  stop.store(true);
  echo.join();
  state.SetLabel(state.range(0) ? "file" : "memory");
}
BENCHMARK(BM_EchoRoundTrip)->Arg(0)->Arg(1)->UseRealTime();

// A 9600-baud byte answered at once: the pacing floor is 2 x 1.04 ms.
void BM_PacedEcho9600(benchmark::State& state) {
  CableHub hub;
  std::string error;
  auto a = hub.open_serial(spec("cable:p:A"), error);
  auto b = hub.open_serial(spec("cable:p:B"), error);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    while (!stop.load()) {
      if (b->data_ready()) {
        b->write_byte(*b->read_byte());
      } else {
        b->wait_event(b->read_modem_status(), 10'000);
      }
    }
  });
  for (auto _ : state) {
    a->write_byte(0x55);
    while (!a->data_ready()) a->wait_event(a->read_modem_status(), 100'000);
    benchmark::DoNotOptimize(a->read_byte());
  }
  stop.store(true);
  echo.join();
}
BENCHMARK(BM_PacedEcho9600)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// An idle 100 ms wait: the CPU column shows what it costs (the file-backed
// hub wakes every 100 ms to check the other process is alive).
void BM_IdleWait100ms(benchmark::State& state) {
  BenchDir dir;
  CableHub hub = state.range(0) ? CableHub(dir.path) : CableHub();
  std::string error;
  auto a = hub.open_serial(spec("cable:i:A"), error);
  auto b = hub.open_serial(spec("cable:i:B"), error);
  for (auto _ : state) benchmark::DoNotOptimize(a->wait_event(0, 100'000));
  state.SetLabel(state.range(0) ? "file" : "memory");
}
BENCHMARK(BM_IdleWait100ms)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
