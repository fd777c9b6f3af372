// How fast the viewer divides a file into screen lines, forward (Down, PgDn,
// search placement) and backward (Up, PgUp, End), on plain text and on a run
// of zeros such as a sparse file's hole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "viewer/view_lines.h"
#include "viewer/view_window.h"

namespace {

class TextSource final : public crv::viewer::ViewSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  crv::viewer::ViewRead read_window(uint64_t offset, std::span<uint8_t> buffer) override {
    if (offset >= text_.size()) return {};
    const size_t n = std::min({buffer.size(), crv::viewer::kViewReadBytes, text_.size() - offset});
    std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
    return {crv::viewer::ViewReadStatus::kOk, n};
  }

 private:
  std::string text_;
};

std::string plain_text(size_t size) {
  std::string s;
  for (int i = 0; s.size() < size; ++i)
    s += "Line " + std::to_string(i) + " of some ordinary text,\twith a tab.\r\n";
  s.resize(size);
  return s;
}

struct Viewed {
  explicit Viewed(std::string text) : source(std::move(text)) {
    window.reset(&source);
    window.load(0);
  }
  TextSource source;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(crv::viewer::kViewReadBytes);
  crv::viewer::ViewWindow window{buffer};
};

// Every line of a file from the first to the last, windows sliding on.
void BM_LinesForward(benchmark::State& state, std::string text) {
  const auto size = static_cast<int64_t>(text.size());
  Viewed v(std::move(text));
  for (auto _ : state) {
    uint64_t at = 0;
    while (!v.window.at_end(at)) at = crv::viewer::next_line_start(v.window, at);
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK_CAPTURE(BM_LinesForward, plain_4MB, plain_text(4 << 20));
BENCHMARK_CAPTURE(BM_LinesForward, zeros_4MB, std::string(4 << 20, '\0'));

// One PgUp: 20 lines back from the end of the file.
void BM_PageUp(benchmark::State& state, std::string text) {
  Viewed v(std::move(text));
  uint64_t end = 0;
  while (!v.window.at_end(end)) end = crv::viewer::next_line_start(v.window, end);
  for (auto _ : state) {
    uint64_t top = end;
    for (int i = 0; i < 20; ++i) top = crv::viewer::previous_line_start(v.window, top);
    benchmark::DoNotOptimize(top);
  }
}
BENCHMARK_CAPTURE(BM_PageUp, plain, plain_text(1 << 20));
BENCHMARK_CAPTURE(BM_PageUp, zeros, std::string(1 << 20, '\0'));

}  // namespace
