// How long start-up spends finding the settings block and deciding whether
// the home's program file is current.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "platform/program_file_host.h"
#include "records/program_file.h"

namespace {

std::vector<uint8_t> image(size_t size) {
  std::mt19937 rng(7);
  std::vector<uint8_t> b(size);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  auto m = crv::records::settings_marker();
  std::copy(m.begin(), m.end(), b.begin() + static_cast<std::ptrdiff_t>(size * 3 / 4));
  return b;
}

void BM_FindSettingsBlock(benchmark::State& state) {
  auto b = image(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crv::records::find_settings_block(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FindSettingsBlock)->Arg(2 << 20)->Arg(8 << 20);

// The common start: CRV.EXE is already a copy of the running build.
void BM_InstallKept(benchmark::State& state) {
  crv::platform::PosixHostFiles files;
  auto dir = std::filesystem::temp_directory_path() / "crv-bench-home";
  std::filesystem::create_directories(dir);
  std::string exe = (dir / "crv").string(), program = (dir / "CRV.EXE").string();
  files.replace_file(exe, image(static_cast<size_t>(state.range(0))), true);
  crv::records::install_program_file(files, exe, program);
  for (auto _ : state)
    benchmark::DoNotOptimize(crv::records::install_program_file(files, exe, program));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_InstallKept)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
