#pragma once
// Small helpers for tests of the emulated cable: bounded waits for bytes and a
// private directory for cable files.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/emulated_cable.h"
#include "platform/ports.h"

namespace crv::platform::testing {

inline CableSpec cable_spec(const std::string& text) {
  std::string error;
  auto spec = parse_cable_spec(text, error);
  if (!spec) throw std::runtime_error(error);
  return *spec;
}

// Reads one byte, waiting at most `timeout_ms`.
inline std::optional<uint8_t> read_within(SerialDevice& dev, uint32_t timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (dev.data_ready()) return dev.read_byte();
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    dev.wait_event(dev.read_modem_status(), static_cast<uint32_t>(us) + 1);
  }
}

// Reads up to `count` bytes; stops early when none comes for `gap_ms`.
inline std::vector<uint8_t> read_bytes(SerialDevice& dev, size_t count, uint32_t gap_ms) {
  std::vector<uint8_t> out;
  while (out.size() < count) {
    auto byte = read_within(dev, gap_ms);
    if (!byte) break;
    out.push_back(*byte);
  }
  return out;
}

// Waits until the modem status differs from `seen`, at most `timeout_ms`.
inline uint8_t modem_status_after_change(SerialDevice& dev, uint8_t seen, uint32_t timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  uint8_t msr = dev.read_modem_status();
  while (msr == seen && std::chrono::steady_clock::now() < deadline) {
    dev.wait_event(seen, 10'000);
    while (dev.data_ready()) dev.read_byte();
    msr = dev.read_modem_status();
  }
  return msr;
}

// A fresh directory removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "crv-cable-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace crv::platform::testing
