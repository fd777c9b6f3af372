#pragma once
// A batch file: one unattended job for both windows (a directory to log onto
// and one function with an include and an exclude specification each), the
// window to start with, what to do at the end, a comment, and the settings
// record the job runs under.
//
// The file is 312 bytes: the magic 0x1A 0xFF, the 278-byte BatchRecord, the
// 30-byte SettingsRecord and two trailing bytes that carry no meaning. Texts
// are NUL-terminated and zero-filled in fixed fields; the record is kept in
// memory byte for byte as it was read, so a save writes back what a load
// read.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "records/settings_record.h"

namespace crv::batch {

inline constexpr size_t kBatchRecordSize = 278;
inline constexpr size_t kBatchFileSize = 312;
inline constexpr size_t kBatchTrailerSize = 2;
inline constexpr uint8_t kBatchMagic0 = 0x1A;
inline constexpr uint8_t kBatchMagic1 = 0xFF;

// Field sizes, NUL included.
inline constexpr size_t kCommentSize = 31;
inline constexpr size_t kPathSize = 65;
inline constexpr size_t kSpecSize = 26;
inline constexpr size_t kNextBatchSize = 9;
// The longest texts the editor takes.
inline constexpr int kCommentChars = 30;
inline constexpr int kPathChars = 64;
inline constexpr int kSpecChars = 22;
inline constexpr int kNextBatchChars = 8;

// Offsets inside the 278-byte record.
namespace batch_offset {
inline constexpr size_t kComment = 0;
inline constexpr size_t kLeftPath = 31;
inline constexpr size_t kLeftFunction = 96;
inline constexpr size_t kLeftInclude = 97;
inline constexpr size_t kLeftExclude = 123;
inline constexpr size_t kStartWindow = 149;
inline constexpr size_t kWhenComplete = 150;
inline constexpr size_t kNextBatch = 151;
inline constexpr size_t kRightPath = 160;
inline constexpr size_t kRightFunction = 225;
inline constexpr size_t kRightInclude = 226;
inline constexpr size_t kRightExclude = 252;
}  // namespace batch_offset

// Offsets inside the 312-byte file.
namespace batch_file_offset {
inline constexpr size_t kMagic = 0;
inline constexpr size_t kRecord = 2;
inline constexpr size_t kSettings = kRecord + kBatchRecordSize;                   // 280
inline constexpr size_t kTrailer = kSettings + records::kSettingsRecordSize;        // 310
}  // namespace batch_file_offset
static_assert(batch_file_offset::kTrailer + kBatchTrailerSize == kBatchFileSize);
static_assert(batch_offset::kRightExclude + kSpecSize == kBatchRecordSize);

enum BatchFunction : uint8_t { kFunctionWildcopy = 0, kFunctionDircopy = 1, kFunctionErase = 2 };
enum WhenComplete : uint8_t { kRemainInCorvane = 0, kQuitCorvane = 1, kRunNextBatch = 2 };
inline constexpr uint8_t kStartLeft = 0x00;
inline constexpr uint8_t kStartRight = 0xFF;

// One window's part of a job.
struct WindowJob {
  std::array<char, kPathSize> path{};  // empty: "[don't change]"
  uint8_t function = kFunctionWildcopy;
  std::array<char, kSpecSize> include{};  // empty: the function is skipped
  std::array<char, kSpecSize> exclude{};
  friend bool operator==(const WindowJob&, const WindowJob&) = default;
};

struct BatchRecord {
  std::array<char, kCommentSize> comment{};
  WindowJob left;
  uint8_t start_window = kStartLeft;
  uint8_t when_complete = kRemainInCorvane;
  std::array<char, kNextBatchSize> next_batch{};
  WindowJob right;
  friend bool operator==(const BatchRecord&, const BatchRecord&) = default;
};

using BatchRecordBytes = std::array<uint8_t, kBatchRecordSize>;
using BatchTrailer = std::array<uint8_t, kBatchTrailerSize>;
using BatchFileBytes = std::array<uint8_t, kBatchFileSize>;

BatchRecordBytes encode_batch_record(const BatchRecord& r);
BatchRecord decode_batch_record(std::span<const uint8_t, kBatchRecordSize> bytes);

// The whole file: record, settings and the two trailing bytes.
struct BatchFile {
  BatchRecord record;
  records::SettingsRecord settings;
  BatchTrailer trailer{};
};

BatchFileBytes encode_batch_file(const BatchFile& f);
// Nothing when the bytes are fewer than 312 or the magic is wrong.
std::optional<BatchFile> decode_batch_file(std::span<const uint8_t> bytes);
bool has_batch_magic(std::span<const uint8_t> bytes);

// A text field up to its NUL (or its end).
template <size_t N>
std::string_view field_text(const std::array<char, N>& field) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return {field.data(), n};
}
// Writes a text into a field, cut to leave room for the NUL, zero-filled.
template <size_t N>
void set_field_text(std::array<char, N>& field, std::string_view text) {
  field.fill('\0');
  for (size_t i = 0; i < text.size() && i + 1 < N; ++i) field[i] = text[i];
}

// The 8-bit sum (modulo 256) of the 32 bytes from the working copy (its 30
// bytes and the two after it) and the 278 bytes of the record: the batch
// editor's change check.
uint8_t batch_sum(const BatchRecord& record, const records::SettingsRecord& working,
                  const BatchTrailer& trailer);

}  // namespace crv::batch
