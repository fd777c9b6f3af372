#include "install/shell_line.h"

#include <charconv>
#include <span>

namespace crv::install {
namespace {

constexpr uint32_t kWaitSliceUs = 20000;
constexpr size_t kKeepReceived = 64 * 1024;

}  // namespace

ShellLine::ShellLine(platform::SerialDevice& device, platform::Clock& clock, uint32_t token)
    : device_(device), clock_(clock) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 6; ++i) {
    token_ += kLetters[token % kLetters.size()];
    token /= static_cast<uint32_t>(kLetters.size());
  }
}

void ShellLine::send(std::string_view text) {
  std::span<const uint8_t> rest(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  while (!rest.empty()) {
    const size_t taken = device_.write_bytes(rest);
    rest = rest.subspan(taken);
    // What the line has sent back meanwhile is kept, so the reader's
    // buffer never fills while a long text goes out.
    while (const auto b = device_.read_byte()) received_.push_back(static_cast<char>(*b));
    if (taken == 0) device_.transmitter_empty();
  }
}

void ShellLine::discard_input() {
  while (device_.read_byte()) {
  }
  received_.clear();
}

std::optional<std::string> ShellLine::await_marker(const std::string& tail, uint32_t timeout_ms) {
  const uint64_t deadline = clock_.monotonic_ms() + timeout_ms;
  for (;;) {
    while (const auto b = device_.read_byte()) received_.push_back(static_cast<char>(*b));
    const size_t at = received_.find(tail);
    if (at != std::string::npos) {
      const size_t head = received_.rfind("crv:", at);
      std::optional<std::string> value;
      if (head != std::string::npos) value = received_.substr(head + 4, at - head - 4);
      received_.erase(0, at + tail.size());
      return value;
    }
    if (received_.size() > kKeepReceived) received_.erase(0, received_.size() - kKeepReceived / 2);
    const uint64_t now = clock_.monotonic_ms();
    if (now >= deadline) return std::nullopt;
    device_.wait_event(device_.read_modem_status(), kWaitSliceUs);
  }
}

std::optional<std::string> ShellLine::ask(std::string_view command, std::string_view expression,
                                          uint32_t timeout_ms) {
  const uint32_t n = ++sequence_;
  std::string line(command);
  if (!line.empty()) line += "\n";
  line += "echo \"crv:" + std::string(expression) + ":$((" + std::to_string(n) + "+1))" + token_ +
          "\"\r";
  send(line);
  return await_marker(":" + std::to_string(n + 1) + token_, timeout_ms);
}

std::optional<int> ShellLine::run(std::string_view command, uint32_t timeout_ms) {
  const auto value = ask(command, "$?", timeout_ms);
  if (!value) return std::nullopt;
  int status = -1;
  const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), status);
  if (ec != std::errc{} || end != value->data() + value->size()) return std::nullopt;
  return status;
}

}  // namespace crv::install
