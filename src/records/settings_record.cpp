/*
 * Copies the settings record to and from its 30 bytes, each field at its fixed offset, and
 * supplies the two default records. Decoding takes the bytes as they come; range checks are left
 * to checked_settings, which decode_settings_block applies afterwards. A new field needs a line in
 * both directions, or it is lost on the way through the file.
 */
#include "records/settings_record.h"

#include <cstring>

namespace crv::records {
namespace o = settings_offset;

SettingsBytes encode_settings(const SettingsRecord& r) {
  SettingsBytes b{};
  b[o::kTurboCopy] = r.turbo_copy;
  b[o::kConfirmOverwrite] = r.confirm_overwrite;
  b[o::kCopySubdirectories] = r.copy_subdirectories;
  b[o::kCopyNewerOnly] = r.copy_newer_only;
  b[o::kDateOperator] = r.date_operator;
  // Nine characters with the NUL fill 0x05 to 0x0D, right up to sort_by at 0x0E.
  std::memcpy(&b[o::kCopyDate], r.copy_date.data(), kCopyDateSize);
  b[o::kSortBy] = r.sort_by;
  b[o::kShowHidden] = r.show_hidden;
  b[o::kOverwriteReadOnly] = r.overwrite_read_only;
  b[o::kOnlyOnTarget] = r.only_on_target;
  b[o::kSortDescending] = r.sort_descending;
  b[o::kGenerateReport] = r.generate_report;
  b[o::kDateMode] = r.date_mode;
  b[o::kSimulateCopy] = r.simulate_copy;
  b[o::kRightWindowLocal] = r.right_window_local;
  b[o::kReserved] = r.reserved;
  b[o::kParallelMode] = r.parallel_mode;
  b[o::kPort] = r.port;
  b[o::kBaudIndex] = r.baud_index;
  b[o::kHilightColor] = r.hilight_color;
  b[o::kLolightColor] = r.lolight_color;
  b[o::kBackgroundColor] = r.background_color;
  return b;
}

SettingsRecord decode_settings(std::span<const uint8_t> b) {
  SettingsRecord r;
  r.turbo_copy = b[o::kTurboCopy];
  r.confirm_overwrite = b[o::kConfirmOverwrite];
  r.copy_subdirectories = b[o::kCopySubdirectories];
  r.copy_newer_only = b[o::kCopyNewerOnly];
  r.date_operator = b[o::kDateOperator];
  std::memcpy(r.copy_date.data(), &b[o::kCopyDate], kCopyDateSize);
  r.sort_by = b[o::kSortBy];
  r.show_hidden = b[o::kShowHidden];
  r.overwrite_read_only = b[o::kOverwriteReadOnly];
  r.only_on_target = b[o::kOnlyOnTarget];
  r.sort_descending = b[o::kSortDescending];
  r.generate_report = b[o::kGenerateReport];
  r.date_mode = b[o::kDateMode];
  r.simulate_copy = b[o::kSimulateCopy];
  r.right_window_local = b[o::kRightWindowLocal];
  r.reserved = b[o::kReserved];
  r.parallel_mode = b[o::kParallelMode];
  r.port = b[o::kPort];
  r.baud_index = b[o::kBaudIndex];
  r.hilight_color = b[o::kHilightColor];
  r.lolight_color = b[o::kLolightColor];
  r.background_color = b[o::kBackgroundColor];
  return r;
}

// The same values stand byte by byte in crv_settings_area. Change both together, or the built-in
// block and a default SettingsBlock will differ.
SettingsRecord initial_settings() {
  SettingsRecord r;
  r.turbo_copy = kYes;
  r.confirm_overwrite = kYes;
  r.copy_subdirectories = kYes;
  r.copy_newer_only = kYes;
  r.show_hidden = kYes;
  r.overwrite_read_only = kYes;
  r.parallel_mode = kYes;
  // Must suit parallel_mode: the default port 0 is serial, and checked_settings would turn it into
  // 8.
  r.port = 8;
  r.baud_index = 7;
  r.hilight_color = 0x09;
  r.lolight_color = 0x03;
  r.background_color = 0x00;
  return r;
}

// The member initialisers are the factory values, so editing one also changes what
// checked_settings falls back to and the fields initial_settings leaves unset.
SettingsRecord factory_settings() { return SettingsRecord{}; }

}  // namespace crv::records
