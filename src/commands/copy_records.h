#pragma once
// The records a copy is made of: the WorkList (one batch of candidate files,
// sent to the target side and returned with a decision per entry), its
// variable-length WorkEntry records, the decision codes and the 20-byte copy
// counter group. All are encoded byte by byte in the work list buffer.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crv::commands {

// WorkList header.
namespace work_list_offset {
inline constexpr size_t kRelPath = 0;  // 65 bytes, NUL-terminated
inline constexpr size_t kRelPathSize = 65;
inline constexpr size_t kDirAttr = 65;
inline constexpr size_t kReserved = 66;  // 4 bytes, not set
inline constexpr size_t kEntries = 70;
}  // namespace work_list_offset

// WorkEntry, variable length.
namespace work_entry_offset {
inline constexpr size_t kDecision = 0;
inline constexpr size_t kEntryRef = 1;  // 16-bit, high byte first
inline constexpr size_t kAttr = 3;
inline constexpr size_t kTime = 4;
inline constexpr size_t kDate = 6;
inline constexpr size_t kSize = 8;
inline constexpr size_t kName = 12;  // NUL-terminated 8.3 name
}  // namespace work_entry_offset

inline constexpr size_t kWorkListBufferSize = 0x8000;  // the 32 KB work list buffer
inline constexpr uint16_t kWorkListEnd = 0xFFFF;
inline constexpr size_t kMaxEntryName = 12;
inline constexpr size_t kMaxWorkEntrySize = work_entry_offset::kName + kMaxEntryName + 1;
// A batch taken from a window is sent once it has grown to this size, one
// built while walking a directory at the second: both keep it in the buffer.
inline constexpr size_t kWindowBatchLimit = 4071;
inline constexpr size_t kWalkBatchLimit = 32718;
static_assert(kWalkBatchLimit + kMaxWorkEntrySize + 2 <= kWorkListBufferSize);
// The attribute a batch carries when its directory cannot be read.
inline constexpr uint8_t kUnknownDirAttr = 0x10;

// The target side's verdict on an entry.
enum Decision : uint8_t {
  kCopy = 0,
  kSameAge = 1,
  kAskOverwrite = 2,
  kReadOnly = 3,
  kNotOnTarget = 4,
  kTargetNewer = 5,
  kPathTooLong = 6,
  kSkipSilent = 7,
};

struct WorkEntry {
  uint8_t decision = 0;  // before the verdict: the window entry's tag
  uint16_t entry_ref = 0;
  uint8_t attr = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  std::string name;

  size_t encoded_size() const { return work_entry_offset::kName + name.size() + 1; }
  friend bool operator==(const WorkEntry&, const WorkEntry&) = default;
};

// One batch in its buffer. Entries are appended in order; the end word
// always follows the last one, so the bytes up to length() are the block
// that crosses the link.
class WorkList {
 public:
  WorkList();

  // Empties the list for a directory (rel_path cut to 64 characters).
  void reset(std::string_view rel_path = {}, uint8_t dir_attr = kUnknownDirAttr);
  std::string_view rel_path() const;
  uint8_t dir_attr() const { return bytes_[work_list_offset::kDirAttr]; }
  void set_dir_attr(uint8_t attr) { bytes_[work_list_offset::kDirAttr] = attr; }

  // False (and nothing added) when the entry would not fit the buffer or its
  // name is longer than 12 characters.
  bool append(const WorkEntry& e);

  // Header, entries and end word.
  size_t length() const { return end_ + 2; }
  bool empty() const { return end_ == work_list_offset::kEntries; }
  // Offsets of the entries, in order.
  const std::vector<size_t>& entry_offsets() const { return offsets_; }
  size_t entry_count() const { return offsets_.size(); }
  WorkEntry entry(size_t index) const;
  uint8_t decision(size_t index) const { return bytes_[offsets_[index]]; }
  void set_decision(size_t index, uint8_t d) { bytes_[offsets_[index]] = d; }

  // Keeps the entries from `first` on (moved to the front), dropping the
  // ones before it.
  void keep_from(size_t first);

  // The whole buffer, for receiving a list of a known length into it.
  std::span<uint8_t> buffer() { return bytes_; }
  std::span<const uint8_t> bytes() const {
    return std::span<const uint8_t>(bytes_).first(length());
  }
  // Takes the first `length` bytes of the buffer as a received list. Entries
  // are read up to the end word at length - 2; reading stops at the first
  // entry that does not fit (its name runs past the end word). False when
  // the length is impossible or the list is damaged.
  bool adopt_received(size_t length);

 private:
  void put_end();
  std::vector<uint8_t> bytes_;
  size_t end_ = work_list_offset::kEntries;  // offset of the end word
  std::vector<size_t> offsets_;
};

// The 20-byte copy counter group: seven not-copied reasons, files copied and
// the byte total. It travels in the end block of a Remote copy.
inline constexpr size_t kCopyCountersSize = 20;
namespace copy_counters_offset {
inline constexpr size_t kDateRejected = 0;
inline constexpr size_t kSameAge = 2;
inline constexpr size_t kTargetNewer = 4;
inline constexpr size_t kReadOnly = 6;
inline constexpr size_t kNotOnTarget = 8;
inline constexpr size_t kOverwriteRejected = 10;
inline constexpr size_t kPathTooLong = 12;
inline constexpr size_t kFilesCopied = 14;
inline constexpr size_t kBytesCopied = 16;  // 32-bit, high word first
}  // namespace copy_counters_offset

struct CopyCounters {
  uint16_t date_rejected = 0;
  uint16_t same_age = 0;
  uint16_t target_newer = 0;
  uint16_t read_only = 0;
  uint16_t not_on_target = 0;
  uint16_t overwrite_rejected = 0;
  uint16_t path_too_long = 0;
  uint16_t files_copied = 0;
  uint32_t bytes_copied = 0;

  bool any_rejected() const {
    return date_rejected || same_age || target_newer || read_only || not_on_target ||
           overwrite_rejected || path_too_long;
  }
  // The reason counter of a not-copied decision, if it has one.
  uint16_t* reason_counter(uint8_t decision);
  friend bool operator==(const CopyCounters&, const CopyCounters&) = default;
};

using CopyCounterBytes = std::array<uint8_t, kCopyCountersSize>;
void encode_copy_counters(const CopyCounters& c, std::span<uint8_t> out);
CopyCounters decode_copy_counters(std::span<const uint8_t> in);

// The reason text of a not-copied decision ("Read-only"), or empty.
std::string_view decision_reason_text(uint8_t decision);

}  // namespace crv::commands
