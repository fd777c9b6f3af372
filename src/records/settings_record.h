#pragma once
// The 30-byte settings record: every user option, persisted in the program
// file's settings block and in batch files, and sent to the other computer.

#include <array>
#include <cstdint>
#include <span>

namespace crv::records {

inline constexpr uint8_t kNo = 0x00;
inline constexpr uint8_t kYes = 0xFF;

// Byte offsets of the fields in the encoded record.
namespace settings_offset {
inline constexpr size_t kTurboCopy = 0x00;
inline constexpr size_t kConfirmOverwrite = 0x01;
inline constexpr size_t kCopySubdirectories = 0x02;
inline constexpr size_t kCopyNewerOnly = 0x03;
inline constexpr size_t kDateOperator = 0x04;
inline constexpr size_t kCopyDate = 0x05;  // 9 bytes
inline constexpr size_t kSortBy = 0x0E;
inline constexpr size_t kShowHidden = 0x0F;
inline constexpr size_t kOverwriteReadOnly = 0x10;
inline constexpr size_t kOnlyOnTarget = 0x11;
inline constexpr size_t kSortDescending = 0x12;
inline constexpr size_t kGenerateReport = 0x13;
inline constexpr size_t kDateMode = 0x14;
inline constexpr size_t kSimulateCopy = 0x15;
inline constexpr size_t kRightWindowLocal = 0x16;
inline constexpr size_t kReserved = 0x17;
inline constexpr size_t kParallelMode = 0x18;
inline constexpr size_t kPort = 0x19;
inline constexpr size_t kBaudIndex = 0x1A;
inline constexpr size_t kHilightColor = 0x1B;
inline constexpr size_t kLolightColor = 0x1C;
inline constexpr size_t kBackgroundColor = 0x1D;
}  // namespace settings_offset

inline constexpr size_t kSettingsRecordSize = 30;
inline constexpr size_t kCopyDateSize = 9;

enum SortBy : uint8_t { kSortName = 0, kSortExt = 1, kSortSize = 2, kSortDate = 3, kSortNone = 4 };
enum DateMode : uint8_t { kDateNone = 0, kDateToday = 1, kDateGiven = 2 };

struct SettingsRecord {
  uint8_t turbo_copy = kNo;
  uint8_t confirm_overwrite = kNo;
  uint8_t copy_subdirectories = kNo;
  uint8_t copy_newer_only = kNo;
  uint8_t date_operator = 0;
  std::array<char, kCopyDateSize> copy_date{'0', '1', '-', '3', '1', '-', '8', '0', '\0'};
  uint8_t sort_by = kSortName;
  uint8_t show_hidden = kNo;
  uint8_t overwrite_read_only = kNo;
  uint8_t only_on_target = kNo;
  uint8_t sort_descending = kNo;
  uint8_t generate_report = kNo;
  uint8_t date_mode = kDateNone;
  uint8_t simulate_copy = kNo;
  uint8_t right_window_local = kNo;
  uint8_t reserved = 0;
  uint8_t parallel_mode = kNo;
  uint8_t port = 0;
  uint8_t baud_index = 7;
  uint8_t hilight_color = 0x0F;
  uint8_t lolight_color = 0x07;
  uint8_t background_color = 0x00;

  friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

using SettingsBytes = std::array<uint8_t, kSettingsRecordSize>;

SettingsBytes encode_settings(const SettingsRecord& r);
SettingsRecord decode_settings(std::span<const uint8_t> bytes);  // at least 30 bytes

// The record as the program file carries it when delivered.
SettingsRecord initial_settings();
// The record that Restore brings back.
SettingsRecord factory_settings();

}  // namespace crv::records
