/*
 * Turns port options into a PortConfig and opens the host devices it names. An option is only
 * checked for syntax when it is applied; its device is opened later, when a BIOS table word is
 * first read or a port is opened by address. Both ways end in the same two private openers, which
 * choose a cable, a TCP line or a host device by the form of the text. Each opener leaves its
 * device and failure reason in shared members, so report_open_failure must be called before the
 * next open.
 */
#include "platform/host_port_hub.h"

#include <algorithm>
#include <charconv>

#include "platform/ppdev_parallel.h"
#include "platform/termios_serial.h"

namespace crv::platform {
namespace {

// Prefix and suffix are dropped independently, so 2A8, 2A8h and 0x2A8 each give 0x2A8.
std::optional<uint16_t> parse_address(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (text.ends_with('h') || text.ends_with('H')) text.remove_suffix(1);
  // I/O addresses below 100h belong to the system board, never to a UART.
  if (text.size() < 3 || text.size() > 4) return std::nullopt;
  uint16_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Four hex digits fit 16 bits, so what remains to refuse is a stray character, which stops the
  // parse early, or a small value with a leading zero, such as 0FF.
  if (ec != std::errc() || ptr != text.data() + text.size() || value < 0x100) return std::nullopt;
  return value;
}

}  // namespace

// The config changes only after the checks have passed; on false it is as before and error holds
// the reason.
bool apply_port_option(PortConfig& config, bool lpt, std::string_view value, std::string& error) {
  const char* option = lpt ? "--lpt" : "--com";
  size_t eq = value.find('=');
  // Without an equals sign the key stays empty and is refused below. Only the first one splits, so
  // the device text may contain more.
  std::string_view key = value.substr(0, eq == std::string_view::npos ? 0 : eq);
  std::string device(eq == std::string_view::npos ? std::string_view() : value.substr(eq + 1));
  if (key.empty() || device.empty()) {
    error = std::string(option) + " takes N=DEVICE";
    return false;
  }
  if (is_cable_spec(device)) {
    std::string why;
    // The parsed result is dropped: this only reports bad syntax early, and the opener parses the
    // stored text again.
    if (!parse_cable_spec(device, why)) {
      error = std::string(option) + ": " + why;
      return false;
    }
  }
  if (is_tcp_spec(device)) {
    std::string why;
    if (lpt) {
      error = "--lpt: a TCP line is a serial line; use it with --com";
      return false;
    }
    if (!parse_tcp_spec(device, why)) {
      error = std::string(option) + ": " + why;
      return false;
    }
  }
  // The port number is one-based: 2=/dev/ttyUSB0 sets com[1].
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') {
    (lpt ? config.lpt : config.com)[static_cast<size_t>(key[0] - '1')] = device;
    return true;
  }
  auto address = lpt ? std::nullopt : parse_address(key);
  if (!address) {
    error = std::string(option) + (lpt ? " takes a port number 1 to 4"
                                       : " takes a port number 1 to 4 or a hexadecimal address");
    return false;
  }
  // A later option for the same address replaces the earlier one.
  std::erase_if(config.com_at, [&](const auto& entry) { return entry.first == *address; });
  config.com_at.emplace_back(*address, device);
  return true;
}

std::unique_ptr<SerialDevice> HostPortHub::open_serial_device(const std::string& device) {
  last_device_ = device;
  // Cleared first, so that a reason from an earlier open is not reported for this one.
  last_error_.clear();
  if (device.empty() || device == kNoDevice) {
    last_error_ = "no device";
    return nullptr;
  }
  if (is_cable_spec(device)) {
    auto spec = parse_cable_spec(device, last_error_);
    if (!spec) return nullptr;
    return cables_.open_serial(*spec, last_error_);
  }
  if (is_tcp_spec(device)) {
    auto endpoint = parse_tcp_spec(device, last_error_);
    if (!endpoint) return nullptr;
    return tcp_lines_.open_serial(*endpoint, last_error_);
  }
  return TermiosSerial::open(device, last_error_);
}

std::unique_ptr<ParallelDevice> HostPortHub::open_parallel_device(const std::string& device) {
  last_device_ = device;
  last_error_.clear();
  if (device.empty() || device == kNoDevice) {
    last_error_ = "no device";
    return nullptr;
  }
  if (is_cable_spec(device)) {
    auto spec = parse_cable_spec(device, last_error_);
    if (!spec) return nullptr;
    return cables_.open_parallel(*spec, last_error_);
  }
  if (is_tcp_spec(device)) {
    last_error_ = "a TCP line is no parallel port";
    return nullptr;
  }
  return PpdevParallel::open(device, last_error_);
}

uint16_t HostPortHub::bios_com_address(int index) {
  if (index < 0 || index > 3) return 0;
  auto& word = com_table_[static_cast<size_t>(index)];
  if (!word) {
    // The device is closed again at once; only whether it opened matters here. A failure is
    // remembered as 0, so the port stays absent from the table even if its device appears later.
    bool opens = open_serial_device(config_.com[static_cast<size_t>(index)]) != nullptr;
    word = opens ? kStandardComAddresses[static_cast<size_t>(index)] : 0;
  }
  return *word;
}

uint16_t HostPortHub::bios_lpt_address(int index) {
  if (index < 0 || index > 3) return 0;
  auto& word = lpt_table_[static_cast<size_t>(index)];
  if (!word) {
    bool opens = open_parallel_device(config_.lpt[static_cast<size_t>(index)]) != nullptr;
    word = opens ? kStandardLptAddresses[static_cast<size_t>(index)] : 0;
  }
  return *word;
}

std::unique_ptr<SerialDevice> HostPortHub::open_serial(uint16_t base) {
  // Devices named for an address come first, so one named for 3F8 is opened in place of COM1's
  // device.
  for (const auto& [address, device] : config_.com_at)
    if (address == base) return open_serial_device(device);
  for (size_t i = 0; i < kStandardComAddresses.size(); ++i)
    if (kStandardComAddresses[i] == base) return open_serial_device(config_.com[i]);
  last_error_ = "no serial port at this address";
  return nullptr;
}

std::unique_ptr<ParallelDevice> HostPortHub::open_parallel(uint16_t base) {
  for (size_t i = 0; i < kStandardLptAddresses.size(); ++i)
    if (kStandardLptAddresses[i] == base) return open_parallel_device(config_.lpt[i]);
  last_error_ = "no parallel port at this address";
  return nullptr;
}

// Returns the bare reason, or an empty string when the last open left none. The longer note with
// port and device is kept once, however often the same failure recurs.
std::string HostPortHub::report_open_failure(std::string_view port_name) {
  if (last_error_.empty()) return {};
  std::string note = std::string(port_name) + " (" + last_device_ + "): " + last_error_;
  if (std::find(reported_.begin(), reported_.end(), note) == reported_.end())
    reported_.push_back(std::move(note));
  return last_error_;
}

}  // namespace crv::platform
