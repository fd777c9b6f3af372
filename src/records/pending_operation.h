#pragma once
// The interrupted operation that [P] resumes: kind in bits 0-3, bit 6 "started
// here", bit 7 the window (0 left, 1 right; ignored for batch kinds).

#include <cstdint>
#include <string_view>

namespace crv::records {

inline constexpr uint8_t kPendingKindMask = 0x0F;
inline constexpr uint8_t kPendingStartedHere = 0x40;
inline constexpr uint8_t kPendingRightWindow = 0x80;

enum PendingKind : uint8_t {
  kPendingNone = 0,
  kPendingTagErase = 1,
  kPendingCopyFirst = 2,     // 2-3 Copy
  kPendingTagCopyFirst = 4,  // 4-5 tag-Copy
  kPendingWildcopyFirst = 6, // 6-7 Wildcopy
  kPendingBatchFirst = 8,    // 8-14 a batch step
  kPendingNotResumable = 15,
};

inline uint8_t pending_kind(uint8_t op) { return op & kPendingKindMask; }
inline bool pending_on_right(uint8_t op) { return (op & kPendingRightWindow) != 0; }
// The value as the other computer sees it: its left and right are swapped.
inline uint8_t pending_for_peer(uint8_t op) {
  return op == 0 ? 0 : static_cast<uint8_t>(op ^ kPendingRightWindow);
}

// The name shown in "Press [P] to proceed with ...", or empty when the kind
// is never offered.
inline std::string_view pending_kind_name(uint8_t kind) {
  if (kind == kPendingTagErase) return "tag-Erase";
  if (kind == 2 || kind == 3) return "Copy";
  if (kind == 4 || kind == 5) return "tag-Copy";
  if (kind == 6 || kind == 7) return "Wildcopy";
  if (kind >= 8 && kind <= 14) return "Batch";
  return {};
}

}  // namespace crv::records
