#pragma once
// The extension two Corvanes speak beyond the documented protocol: offered
// with command CMD_EXTENSIONS (above the documented codes, so a peer that
// knows only those ignores it) and used towards the other computer only
// after it has offered or answered. Each side decides for what it sends
// (the framing of a block, the check of a copy) and marks it on the wire, so
// the receiver follows without both having to agree on a moment to switch.
// docs/dev/link-extensions.md describes every frame.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "link/command_block.h"

namespace crv::link {

inline constexpr uint8_t CMD_EXTENSIONS = 0x1D;

// The offer, in the arguments of CMD_EXTENSIONS.
namespace offer_args {
inline constexpr size_t kMagic = 0;     // 4 bytes "CRVX"
inline constexpr size_t kVersion = 4;   // the highest version this side speaks
inline constexpr size_t kRole = 5;      // kOffer or kAnswer
inline constexpr size_t kFeatures = 6;  // 16-bit feature bits
inline constexpr size_t kEnd = 8;       // the rest goes out as zeros
}  // namespace offer_args
inline constexpr std::array<uint8_t, 4> kOfferMagic = {'C', 'R', 'V', 'X'};
inline constexpr uint8_t kOfferRole = 0;
inline constexpr uint8_t kAnswerRole = 1;

inline constexpr uint8_t kExtensionVersion = 1;
// Feature bits of version 1.
inline constexpr uint16_t kFeatureCheckedFraming = 0x0001;  // CRC-32 blocks and chunks
inline constexpr uint16_t kFeatureFileCheck = 0x0002;       // whole-file CRC-32C in a copy
inline constexpr uint16_t kFeatureHostNames = 0x0004;       // host names, modes and times in a copy
inline constexpr uint16_t kFeatureResume = 0x0008;          // a broken file goes on later
inline constexpr uint16_t kFeaturesSpoken =
    kFeatureCheckedFraming | kFeatureFileCheck | kFeatureHostNames | kFeatureResume;

struct Offer {
  uint8_t version = 0;
  uint8_t role = kOfferRole;
  uint16_t features = 0;
};
void encode_offer(CommandBlock& block, const Offer& offer);
// Nothing when the block is not a well-formed offer.
std::optional<Offer> decode_offer(const CommandBlock& block);

// Request bytes of the checked frames (the documented ones are "B" and "E").
inline constexpr uint8_t kCheckedBlockRequest = 0x62;  // "b"
inline constexpr uint8_t kCheckedDataRequest = 0x65;   // "e"

// Checked command block: the documented 100 bytes and 16-bit sum, then a
// sequence number and the CRC-32 of the 100 bytes and the sequence number.
inline constexpr size_t kBlockTrailerSize = 2 + 4;

// Checked data block frames. Every field is little-endian; every frame ends
// in the CRC-32 of all its bytes before it (chunk frames: of the id, offset
// and size fields and the chunk's bytes).
//   request  (sender):   "e", id16, length16, crc32
//   reply    (receiver): code, id16, offset16, size16, crc32
//   chunk    (sender):   the bytes (both channels), crc32
inline constexpr size_t kRequestFrameSize = 1 + 2 + 2 + 4;
inline constexpr size_t kReplyFrameSize = 1 + 2 + 2 + 2 + 4;
// Reply codes: send the chunk at offset, the block is whole, or refused.
inline constexpr uint8_t kReplySend = 0x4E;    // "N"
inline constexpr uint8_t kReplyDone = 0x06;    // ACK
inline constexpr uint8_t kReplyRefuse = 0x24;  // "$"
inline constexpr uint8_t kDoneSeen = 0x48;     // "H", the sender saw the done reply

// The receiver chooses each chunk's size: halved after a damaged chunk, down
// to the floor, doubled after a run of clean ones, up to the block's size.
inline constexpr uint16_t kChunkFloor = 64;
inline constexpr int kCleanChunksToGrow = 4;
// A block whose chunk size is Turbo's (kChunkGrowFrom or more) may grow its
// chunks on a clean line up to four times that, at most kChunkCeiling: each
// chunk costs a turnaround, which a USB adapter's latency or a busy host
// makes dear, while damage soon brings the size down again.
inline constexpr uint16_t kChunkGrowFrom = 8192;
inline constexpr uint16_t kChunkCeiling = 32768;
// Nor beyond what the line moves in this time: a damaged chunk costs its
// whole length again.
inline constexpr uint64_t kChunkGrowthLimitUs = 20'000'000;

// The state of the extension on one computer, for one life of the link.
struct LinkExtension {
  bool allowed = true;       // cleared by the host option --no-extensions
  uint8_t peer_version = 0;  // 0: the other computer offered nothing
  uint16_t peer_features = 0;
  bool offer_due = true;  // this computer's offer has not gone through yet

  // Command blocks sent: a block sent again after a failed attempt keeps its
  // sequence number, so the other side can drop it when it had taken it.
  uint16_t block_seq = 0;
  bool block_seq_open = false;  // the last attempt with block_seq failed
  CommandBlockBytes block_seq_bytes{};
  // Command blocks received.
  std::optional<uint16_t> last_block_seq;
  bool last_block_checked = false;  // the block just taken came checked

  // Data blocks sent, with the same rule.
  uint16_t data_id = 0;
  bool data_id_open = false;
  uint32_t data_id_crc = 0;
  uint16_t data_id_length = 0;
  // Data blocks received: the last one taken whole (a sender that missed the
  // done reply asks again).
  std::optional<uint16_t> last_data_id;
  uint16_t last_data_length = 0;
  bool last_data_checked = false;  // the last data block taken came checked
  // The chunk size this computer asks for.
  uint16_t chunk_target = 0;  // 0: the block's own size
  int clean_chunks = 0;

  uint16_t features() const {
    return allowed && peer_version >= 1 ? static_cast<uint16_t>(peer_features & kFeaturesSpoken)
                                        : 0;
  }
  bool checked_framing() const { return (features() & kFeatureCheckedFraming) != 0; }
  // The whole-file check's mark travels in a checked block.
  bool file_check() const { return checked_framing() && (features() & kFeatureFileCheck) != 0; }
  // So does the host names' mark; the table goes in checked data blocks.
  bool host_names() const { return checked_framing() && (features() & kFeatureHostNames) != 0; }
  // Resuming inside a file: the file check proves the whole file at the
  // end, and the host time tells a source that changed.
  bool resume() const { return file_check() && host_names() && (features() & kFeatureResume) != 0; }
  // The link was lost or the other computer started again.
  void forget_peer();
  // What the other computer sent earlier no longer counts as a duplicate.
  void forget_received();
};

}  // namespace crv::link
