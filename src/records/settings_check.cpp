/*
 * Brings a settings record and a port address into the accepted ranges, replacing what falls
 * outside and keeping the rest. checked_settings works on a copy and takes nearly all replacements
 * from factory_settings. Values that depend on each other come after the ones they rest on: the
 * port after the transfer mode, the colours as a set after each has been checked alone.
 * Replacements are not reported to the caller.
 */
#include "records/settings_check.h"

#include <algorithm>

namespace crv::records {
namespace {

constexpr uint8_t kMaxDateOperator = 5;
constexpr uint8_t kMaxBaudIndex = 7;
constexpr uint8_t kLastSerialPort = 7;  // 4 to 7: a serial port at the given address
constexpr uint8_t kFirstParallelPort = 8;
constexpr uint8_t kLastParallelPort = 11;
// Already shifted to bits 4 to 6, so a foreground can be ORed in to form a cell attribute.
constexpr std::array<uint8_t, 7> kBackgrounds{0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
constexpr uint8_t kReverse = 0x70;  // the bars and the current field
constexpr uint8_t kBrightBit = 0x08;

// Only the two exact bytes pass: 0x01 does not count as yes and is replaced.
bool yes_no(uint8_t v) { return v == kNo || v == kYes; }

void keep_yes_no(uint8_t& field, uint8_t factory) {
  if (!yes_no(field)) field = factory;
}

void keep_at_most(uint8_t& field, uint8_t max, uint8_t factory) {
  if (field > max) field = factory;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Needs digits at both positions, which valid_date checks first: '3', '1' gives 3 * 10 + 1 = 31.
int two_digits(const std::array<char, kCopyDateSize>& d, size_t at) {
  return (d[at] - '0') * 10 + (d[at + 1] - '0');
}

// Month, separator, day, separator, two-digit year, NUL.
bool valid_date(const std::array<char, kCopyDateSize>& d) {
  for (size_t at : {0u, 3u, 6u})
    if (!digit(d[at]) || !digit(d[at + 1])) return false;
  for (size_t at : {2u, 5u})
    if (d[at] < 0x20 || d[at] > 0x7E || digit(d[at])) return false;
  const int month = two_digits(d, 0);
  const int day = two_digits(d, 3);
  // 01-31-80 passes with month 1 and day 31; 13-01-80 fails on the month.
  return d[8] == '\0' && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// A cell shows nothing when its foreground is its background.
bool shows(uint8_t attribute) { return (attribute & 0x0F) != ((attribute >> 4) & 0x07); }

bool colours_show(const SettingsRecord& r) {
  const uint8_t bg = r.background_color;
  return shows(static_cast<uint8_t>(bg | r.lolight_color)) &&
         shows(static_cast<uint8_t>(bg | r.hilight_color)) &&
         shows(static_cast<uint8_t>(bg | kReverse));
}

}  // namespace

SettingsRecord checked_settings(const SettingsRecord& record) {
  const SettingsRecord f = factory_settings();
  SettingsRecord r = record;
  keep_yes_no(r.turbo_copy, f.turbo_copy);
  keep_yes_no(r.confirm_overwrite, f.confirm_overwrite);
  keep_yes_no(r.copy_subdirectories, f.copy_subdirectories);
  keep_yes_no(r.copy_newer_only, f.copy_newer_only);
  keep_yes_no(r.show_hidden, f.show_hidden);
  keep_yes_no(r.overwrite_read_only, f.overwrite_read_only);
  keep_yes_no(r.only_on_target, f.only_on_target);
  keep_yes_no(r.sort_descending, f.sort_descending);
  keep_yes_no(r.generate_report, f.generate_report);
  keep_yes_no(r.simulate_copy, f.simulate_copy);
  keep_yes_no(r.right_window_local, f.right_window_local);
  keep_at_most(r.date_operator, kMaxDateOperator, f.date_operator);
  if (!valid_date(r.copy_date)) r.copy_date = f.copy_date;
  keep_at_most(r.sort_by, kSortNone, f.sort_by);
  keep_at_most(r.date_mode, kDateGiven, f.date_mode);
  r.reserved = 0;
  keep_at_most(r.baud_index, kMaxBaudIndex, f.baud_index);

  // The port must be of the transfer mode's kind: an LPT for Parallel.
  if (!yes_no(r.parallel_mode)) {
    r.parallel_mode = f.parallel_mode;
  }
  if (r.parallel_mode == kYes) {
    // The factory port is 0, a serial one, so it cannot be the fallback here: port 2 in parallel
    // mode becomes 8. In serial mode port 9 becomes 0.
    if (r.port < kFirstParallelPort || r.port > kLastParallelPort) r.port = kFirstParallelPort;
  } else if (r.port > kLastSerialPort) {
    r.port = f.port;
  }

  if ((r.hilight_color & ~0x0F) != 0 || (r.hilight_color & kBrightBit) == 0)
    r.hilight_color = f.hilight_color;
  if (r.lolight_color > 0x07) r.lolight_color = f.lolight_color;
  if (std::find(kBackgrounds.begin(), kBackgrounds.end(), r.background_color) == kBackgrounds.end())
    r.background_color = f.background_color;
  // Colours valid alone can still clash: lolight 0x03 on background 0x30 gives 0x33, foreground 3
  // on 3. All three are replaced, since a single factory value could clash with the ones kept.
  if (!colours_show(r)) {
    r.hilight_color = f.hilight_color;
    r.lolight_color = f.lolight_color;
    r.background_color = f.background_color;
  }
  return r;
}

std::array<char, 4> checked_port_address(const std::array<char, 4>& address) {
  // One bad character discards the whole address, and lower case counts as bad: "02f8" becomes
  // "03F8", not "02F8".
  for (char c : address)
    if (!digit(c) && !(c >= 'A' && c <= 'F')) return {'0', '3', 'F', '8'};
  return address;
}

}  // namespace crv::records
