#pragma once
// The block protocol: the 100-byte command block and the chunked data block,
// both built on the byte operations of the port driver; the time-budgeted
// command send; the running byte count of a transfer and its time-out
// reports. One BlockProtocol per computer, next to its PortDriver.

#include <cstdint>
#include <span>

#include "link/command_block.h"
#include "link/copy_abort_codes.h"
#include "link/data_block_limit.h"
#include "link/link_extension.h"
#include "link/link_ui.h"
#include "link/port_driver.h"

namespace crv::link {

// Control bytes.
inline constexpr uint8_t kBlockRequest = 0x42;  // "B"
inline constexpr uint8_t kBlockReady = 0x52;    // "R"
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0xFF;
inline constexpr uint8_t kDataRequest = 0x45;  // "E"
inline constexpr uint8_t kDataReady = 0x4E;    // "N"
inline constexpr uint8_t kResend = 0x21;       // "!"
inline constexpr uint8_t kGiveUp = 0x24;       // "$"
inline constexpr uint8_t kAckSeen = 0x48;      // "H"

// Directory listings always travel in chunks of this size.
inline constexpr uint16_t kListingChunkSize = 512;

// Attempt counts.
inline constexpr int kBlockRequestAttempts = 2;
inline constexpr int kBlockVerdictAttempts = 3;
inline constexpr int kBlockFirstByteAttempts = 200;
inline constexpr int kDataRequestAttempts = 10;
inline constexpr int kChunkReplyAttempts = 10;
inline constexpr int kAckSeenAttempts = 10;
inline constexpr uint8_t kChunkAttemptsMax = 4;

// send_command keeps trying for this many clock ticks (about 5 seconds).
inline constexpr uint32_t kSendCommandBudgetTicks = 91;

enum class SendResult : uint8_t { ok, no_answer, refused };
enum class TimeoutVerdict : uint8_t { retry, abort };

// The state send_command looks at before it sends anything.
struct LinkGate {
  bool right_window_local = false;    // no link in use
  bool listing_changed = false;       // this computer still owes its listing
  bool remote_listing_valid = false;  // holds a valid listing of the other computer
};

class BlockProtocol {
 public:
  BlockProtocol(PortDriver& driver, LinkUi& ui) : driver_(driver), ui_(ui) {}
  BlockProtocol(const BlockProtocol&) = delete;
  BlockProtocol& operator=(const BlockProtocol&) = delete;

  CommandBlock block;           // sent from and received into
  uint32_t transfer_total = 0;  // data-block bytes counted so far
  // Chunk bytes taken by the receiver, ever: what tells a slow line from a
  // dead one.
  uint64_t bytes_moved = 0;
  bool progress_enabled = false;  // show_transfer_progress writes transfer_total
  uint16_t remaining = 0;         // bytes of the current data block not yet started
  uint8_t chunk_retries = 0;      // receiver: bad attempts at the current chunk
  // Time-out report counters, set to 0 by the file transfer.
  uint32_t no_answer_errors = 0;
  uint32_t refused_errors = 0;
  uint32_t receive_errors = 0;
  // The extension towards the other computer (checked frames, file check).
  LinkExtension ext;

  // With `stop_on_key` (the idle loop's own offers), a key waiting before
  // the other side has answered the request ends the attempt: nothing has
  // started there yet, and the key goes first. Once answered, the block
  // goes through as always.
  bool send_command_block(bool stop_on_key = false);
  // With `stop_on_key`, the wait for the other side's request ends as soon as
  // a key waits, so that an idle loop stays responsive, and lasts
  // `listen_us` for each of the request's attempts.
  bool receive_command_block(bool stop_on_key = false, uint64_t listen_us = kIdleListenUs);
  bool send_command(const LinkGate& gate);

  SendResult send_data(std::span<const uint8_t> data);
  SendResult send_data(std::span<const uint8_t> data, uint16_t chunk_size);
  bool receive_data(std::span<uint8_t> buffer);
  bool receive_data(std::span<uint8_t> buffer, uint16_t chunk_size);

  void show_transfer_progress();
  TimeoutVerdict report_send_timeout(SendResult reason);
  TimeoutVerdict report_receive_timeout();

  PortDriver& driver() { return driver_; }

 private:
  std::optional<uint8_t> receive_request(bool stop_on_key, uint64_t listen_us);
  // The other side's answer to this side's request.
  std::optional<uint8_t> receive_answer(bool stop_on_key);
  bool wait_ack_seen();
  uint8_t send_chunk(std::span<const uint8_t> chunk);
  bool receive_chunk(std::span<uint8_t> chunk, uint8_t& checksum, uint64_t deadline_us = 0);
  bool take_command_block();

  // Checked frames (block_protocol_checked.cpp).
  enum class Taken : uint8_t { kBlock, kDuplicate, kBad };
  bool send_checked_command_block(bool stop_on_key);
  Taken take_checked_command_block(bool while_sending);
  void back_off_after_collision();
  SendResult send_checked_data(std::span<const uint8_t> data, uint16_t chunk_size);
  // After a checked request: the block itself, into `buffer`.
  bool receive_checked_data(std::span<uint8_t> buffer, uint16_t chunk_size, uint16_t id);
  struct DataRequest {
    uint16_t id;
    uint16_t length;
  };
  // The rest of a checked data request whose first byte has arrived.
  std::optional<DataRequest> read_data_request();
  // A checked request for the block taken last: the sender missed the done
  // reply, which goes out again. True when it was such a request.
  bool answer_repeated_request(const DataRequest& request);
  void send_reply_frame(uint8_t code, uint16_t id, uint16_t offset, uint16_t size);
  void send_done(uint16_t id, uint16_t length);
  enum class ChunkResult : uint8_t {
    kGood,
    kDamaged,  // every byte came, the check failed
    kCut,      // it stopped short
    kNone,     // nothing came
  };
  ChunkResult receive_checked_chunk(uint16_t id, uint16_t offset, std::span<uint8_t> chunk);
  void drain_line();
  uint64_t no_progress_us(uint16_t chunk_size);

  PortDriver& driver_;
  LinkUi& ui_;

  uint32_t total_before_block_ = 0;
};

}  // namespace crv::link
