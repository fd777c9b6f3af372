// The checked frames of the link extension: command blocks with a sequence
// number and a CRC-32, and data blocks whose receiver asks for each chunk by
// its offset and size and checks it with a CRC-32. Noise costs a chunk sent
// again, never the block: the receiver asks again until the block is whole
// or nothing has moved for a long time. docs/dev/link-extensions.md has the
// frames.

#include <algorithm>
#include <array>

#include "link/block_protocol.h"
#include "link/crc32.h"
#include "platform/le_bytes.h"

namespace crv::link {
namespace {

// A chunk the receiver asked for starts to arrive within this time, or the
// receiver asks again (a sender that was late then finds both requests and
// serves the last). A sender on a busy host may get the CPU a few hundred
// milliseconds late; asking again while the chunk is on its way costs a
// chunk, so the wait covers that.
constexpr uint64_t kChunkStartUs = kChunkStartFloorUs;
// After a damaged chunk the line must be quiet this long (or this many byte
// times, whichever is longer) before the receiver asks again, so that what
// is still arriving of the damaged chunk is not taken for the next one.
constexpr uint64_t kQuietUs = 4'000;
constexpr uint64_t kQuietByteTimes = 40;
// A data block that makes no progress for this long (plus three chunk times
// on a slow line) has failed; the caller decides what follows.
constexpr uint64_t kNoProgressUs = 20'000'000;
// A sender whose receiver has said nothing for this long takes an Esc.
constexpr uint64_t kSilentForEscUs = 1'000'000;
// The done reply goes out this often at most while the sender is silent.
constexpr int kDoneAttempts = 3;
// A parallel byte takes about this long on the cable.
constexpr uint64_t kParallelByteUs = 20;
// A serial chunk, once begun, is whole within this many times its line
// time plus the slack (a sender held up by a busy host). Bytes that keep
// trickling in for longer are no chunk: a sender whose reply the line
// damaged asks again every so often, and its request frames must not hold
// the receiver in a chunk for as long as it keeps asking.
constexpr uint64_t kChunkLineTimes = 4;
constexpr uint64_t kChunkSlackUs = 2'000'000;

uint64_t byte_time_us(PortDriver& d) {
  if (!d.is_serial()) return kParallelByteUs;
  return 10'000'000 / kBaudTable[d.baud_index].baud;
}

// Reads `n` bytes, each within the driver's receive time-out.
template <size_t N>
bool read_bytes(PortDriver& d, std::array<uint8_t, N>& out, size_t from) {
  for (size_t i = from; i < N; ++i) {
    const auto b = d.receive_byte();
    if (!b) return false;
    out[i] = *b;
  }
  return true;
}

uint32_t frame_crc(std::span<const uint8_t> bytes) { return crc32(bytes); }

struct Reply {
  uint8_t code;
  uint16_t id;
  uint16_t offset;
  uint16_t size;
};

bool is_reply_code(uint8_t b) { return b == kReplySend || b == kReplyDone || b == kReplyRefuse; }

// The last well-formed reply for block `id` that arrives by `deadline_us`;
// once one is in, only what is already waiting is looked at, so a reply
// that was repeated is answered once. A checked block request from the
// other side ends the wait at once, with `block_request` set.
std::optional<Reply> read_reply(PortDriver& d, uint16_t id, uint64_t deadline_us,
                                bool& block_request) {
  std::optional<Reply> latest;
  block_request = false;
  for (;;) {
    const uint64_t until = latest ? d.clock().monotonic_us() : deadline_us;
    const auto first = d.receive_byte_until(until);
    if (!first) return latest;
    if (*first == kCheckedBlockRequest && !latest) {
      block_request = true;
      return latest;
    }
    if (!is_reply_code(*first)) continue;
    std::array<uint8_t, kReplyFrameSize> f{};
    f[0] = *first;
    if (!read_bytes(d, f, 1)) continue;
    const std::span<const uint8_t> s(f);
    if (get_u32le(s, 7) != frame_crc(s.first(7))) continue;
    if (get_u16le(s, 1) != id) continue;  // a stale reply to an earlier block
    latest = Reply{f[0], id, get_u16le(s, 3), get_u16le(s, 5)};
  }
}

void send_frame(PortDriver& d, std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) d.send_byte(b);
}

}  // namespace

// --- Command blocks.

bool BlockProtocol::send_checked_command_block(bool stop_on_key) {
  // A block sent again after a failed attempt keeps its number.
  if (!ext.block_seq_open || ext.block_seq_bytes != block.bytes) {
    ++ext.block_seq;
    ext.block_seq_bytes = block.bytes;
  }
  ext.block_seq_open = true;
  driver_.flush_input();
  driver_.settle_before_request();
  bool ready = false;
  for (int attempt = 0; attempt < kBlockRequestAttempts && !ready; ++attempt) {
    if (stop_on_key && ui_.peek_key()) return false;
    driver_.send_byte(kCheckedBlockRequest);
    const auto reply = receive_answer(stop_on_key);
    if (!reply) continue;
    if (*reply == kBlockReady) {
      ready = true;
    } else if (*reply == kCheckedBlockRequest) {
      // The other side sends too. A block it sends again (it missed the
      // ACK for one this side has taken) gets its ACK here, and this side
      // goes on. Anything new is refused, and this send fails as a
      // collision does; a short pause that differs between the two sides
      // lets one of them go first next time.
      driver_.send_byte(kBlockReady);
      if (take_checked_command_block(true) != Taken::kDuplicate) {
        back_off_after_collision();
        return false;
      }
      driver_.flush_input();
    } else {
      return false;
    }
  }
  if (!ready) return false;
  std::array<uint8_t, kCommandBlockSize + 2 + kBlockTrailerSize> frame{};
  std::copy(block.bytes.begin(), block.bytes.end(), frame.begin());
  const std::span<uint8_t> f(frame);
  put_u16le(f, kCommandBlockSize, block.checksum());
  put_u16le(f, kCommandBlockSize + 2, ext.block_seq);
  Crc32 crc;
  crc.update(f.first(kCommandBlockSize));
  crc.update(f.subspan(kCommandBlockSize + 2, 2));
  put_u32le(f, kCommandBlockSize + 4, crc.value());
  send_frame(driver_, f);
  for (int attempt = 0; attempt < kBlockVerdictAttempts; ++attempt) {
    if (const auto verdict = driver_.receive_byte()) {
      if (*verdict != kAck) return false;
      ext.block_seq_open = false;
      return true;
    }
  }
  return false;
}

BlockProtocol::Taken BlockProtocol::take_checked_command_block(bool while_sending) {
  std::array<uint8_t, kCommandBlockSize + 2 + kBlockTrailerSize> frame{};
  std::optional<uint8_t> first;
  for (int attempt = 0; attempt < kBlockFirstByteAttempts && !first; ++attempt) {
    first = driver_.receive_byte();
  }
  if (!first || *first != kCommandBlockStart) return Taken::kBad;  // no answer at all
  frame[0] = *first;
  const bool whole = read_bytes(driver_, frame, 1);
  const std::span<const uint8_t> f(frame);
  const auto bytes = f.first<kCommandBlockSize>();
  Crc32 crc;
  crc.update(bytes);
  crc.update(f.subspan(kCommandBlockSize + 2, 2));
  const bool sound = whole && get_u16le(f, kCommandBlockSize) == command_block_checksum(bytes) &&
                     get_u32le(f, kCommandBlockSize + 4) == crc.value();
  const uint16_t seq = get_u16le(f, kCommandBlockSize + 2);
  const bool duplicate = sound && ext.last_block_seq == seq;
  // While this side sends, only a block it has taken already is taken.
  if (!sound || (while_sending && !duplicate)) {
    driver_.send_byte(kNak);
    return Taken::kBad;
  }
  driver_.send_byte(kAck);
  if (duplicate) return Taken::kDuplicate;
  ext.last_block_seq = seq;
  ext.last_block_checked = true;
  std::copy(bytes.begin(), bytes.end(), block.bytes.begin());
  return Taken::kBlock;
}

void BlockProtocol::back_off_after_collision() {
  // A pause of a few milliseconds, different on the two sides.
  platform::Clock& clock = driver_.clock();
  clock.sleep_us(static_cast<uint32_t>(1000 + (clock.monotonic_us() * 2654435761u) % 15000));
}

// --- Data blocks, sending side: serves what the receiver asks for.

uint64_t BlockProtocol::no_progress_us(uint16_t chunk_size) {
  return kNoProgressUs + 3 * static_cast<uint64_t>(chunk_size) * byte_time_us(driver_);
}

SendResult BlockProtocol::send_checked_data(std::span<const uint8_t> data, uint16_t chunk_size) {
  const auto length = static_cast<uint16_t>(data.size());
  const uint32_t data_crc = crc32(data);
  if (!ext.data_id_open || ext.data_id_crc != data_crc || ext.data_id_length != length) {
    ++ext.data_id;
    ext.data_id_crc = data_crc;
    ext.data_id_length = length;
  }
  ext.data_id_open = true;
  const uint16_t id = ext.data_id;
  platform::Clock& clock = driver_.clock();
  driver_.reset_seven_wire();
  remaining = length;
  driver_.flush_input();
  driver_.settle_before_request();

  std::array<uint8_t, kRequestFrameSize> request{};
  request[0] = kCheckedDataRequest;
  put_u16le(request, 1, id);
  put_u16le(request, 3, length);
  put_u32le(request, 5, frame_crc(std::span<const uint8_t>(request).first(5)));

  const uint64_t bound_us = no_progress_us(std::max<uint16_t>(chunk_size, 1));
  uint32_t started = 0;   // bytes sent at least once
  uint32_t accepted = 0;  // bytes the receiver has taken
  bool answered = false;
  int requests = 0;
  // The receiver keeps the bound on progress; this side ends when the
  // receiver has been silent that long.
  uint64_t last_heard = clock.monotonic_us();
  for (;;) {
    if (!answered) {
      if (requests++ == kDataRequestAttempts) return SendResult::no_answer;
      send_frame(driver_, request);
    }
    bool block_request = false;
    const auto reply =
        read_reply(driver_, id, driver_.deadline_after_units(kReceiveUnits), block_request);
    if (block_request) {
      // The other side sends again the block this side took just before
      // this data (the line damaged this side's ACK), and it will wait for
      // the data only once that block is acknowledged: it gets its ACK as a
      // duplicate, and the request goes again. Anything new is refused, as
      // in a collision.
      driver_.send_byte(kBlockReady);
      take_checked_command_block(true);
      continue;
    }
    if (!reply) {
      const uint64_t still_us = clock.monotonic_us() - last_heard;
      if (answered && still_us >= bound_us) return SendResult::refused;
      // While the receiver answers, Esc waits for the next step exchange;
      // a receiver gone silent makes it a time-out report's Esc.
      if (still_us >= kSilentForEscUs) {
        if (const auto key = ui_.peek_key(); key && key->ch == kEscChar) return SendResult::refused;
      }
      continue;
    }
    last_heard = clock.monotonic_us();
    answered = true;
    if (reply->code == kReplyRefuse) return SendResult::refused;
    if (reply->code == kReplyDone) {
      bytes_moved += length - accepted;
      driver_.send_byte(kDoneSeen);
      ext.data_id_open = false;
      transfer_total = total_before_block_ + length;
      remaining = 0;
      show_transfer_progress();
      return SendResult::ok;
    }
    if (reply->size == 0 || reply->offset > length || reply->size > length - reply->offset)
      return SendResult::refused;  // not a block this side is sending
    if (reply->offset > accepted) {
      bytes_moved += reply->offset - accepted;
      accepted = reply->offset;
      show_transfer_progress();
    }
    const uint32_t end = uint32_t{reply->offset} + reply->size;
    if (end > started) {
      transfer_total += end - started;
      started = end;
      remaining = static_cast<uint16_t>(length - end);
    }
    // Both sides start every chunk with the handshake lines at rest; the
    // receiver waits for the chunk's first UART byte, which crosses after
    // this.
    driver_.reset_seven_wire();
    const auto chunk = data.subspan(reply->offset, reply->size);
    send_chunk(chunk);
    std::array<uint8_t, 6> header{};
    put_u16le(header, 0, id);
    put_u16le(header, 2, reply->offset);
    put_u16le(header, 4, reply->size);
    Crc32 crc;
    crc.update(header);
    crc.update(chunk);
    std::array<uint8_t, 4> trailer{};
    put_u32le(trailer, 0, crc.value());
    send_frame(driver_, trailer);
  }
}

// --- Data blocks, receiving side: asks for each chunk until the block is whole.

std::optional<BlockProtocol::DataRequest> BlockProtocol::read_data_request() {
  std::array<uint8_t, kRequestFrameSize> f{};
  f[0] = kCheckedDataRequest;
  if (!read_bytes(driver_, f, 1)) return std::nullopt;
  const std::span<const uint8_t> s(f);
  if (get_u32le(s, 5) != frame_crc(s.first(5))) return std::nullopt;
  return DataRequest{get_u16le(s, 1), get_u16le(s, 3)};
}

bool BlockProtocol::answer_repeated_request(const DataRequest& request) {
  if (ext.last_data_id != request.id || ext.last_data_length != request.length) return false;
  send_done(request.id, request.length);
  return true;
}

void BlockProtocol::send_reply_frame(uint8_t code, uint16_t id, uint16_t offset, uint16_t size) {
  std::array<uint8_t, kReplyFrameSize> f{};
  f[0] = code;
  put_u16le(f, 1, id);
  put_u16le(f, 3, offset);
  put_u16le(f, 5, size);
  put_u32le(f, 7, frame_crc(std::span<const uint8_t>(f).first(7)));
  send_frame(driver_, f);
}

void BlockProtocol::send_done(uint16_t id, uint16_t length) {
  for (int attempt = 0; attempt < kDoneAttempts; ++attempt) {
    send_reply_frame(kReplyDone, id, length, 0);
    if (driver_.receive_byte()) return;  // any byte: the sender has moved on
  }
}

void BlockProtocol::drain_line() {
  platform::Clock& clock = driver_.clock();
  const uint64_t quiet_us = std::max(kQuietUs, kQuietByteTimes * byte_time_us(driver_));
  const uint64_t give_up = clock.monotonic_us() + kNoProgressUs;
  for (;;) {
    const uint64_t now = clock.monotonic_us();
    if (now >= give_up || !driver_.wait_input_until(now + quiet_us)) return;
    driver_.receive_byte_until(clock.monotonic_us() + quiet_us);
  }
}

BlockProtocol::ChunkResult BlockProtocol::receive_checked_chunk(uint16_t id, uint16_t offset,
                                                                std::span<uint8_t> chunk) {
  if (!driver_.wait_input_until(driver_.clock().monotonic_us() + kChunkStartUs))
    return ChunkResult::kNone;
  const uint64_t whole_by =
      driver_.is_serial() ? driver_.clock().monotonic_us() + kChunkSlackUs +
                                kChunkLineTimes * chunk.size() * byte_time_us(driver_)
                          : 0;
  uint8_t sum = 0;
  if (!receive_chunk(chunk, sum, whole_by)) return ChunkResult::kCut;
  std::array<uint8_t, 4> trailer{};
  if (!read_bytes(driver_, trailer, 0)) return ChunkResult::kCut;
  std::array<uint8_t, 6> header{};
  put_u16le(header, 0, id);
  put_u16le(header, 2, offset);
  put_u16le(header, 4, static_cast<uint16_t>(chunk.size()));
  Crc32 crc;
  crc.update(header);
  crc.update(chunk);
  return get_u32le(trailer, 0) == crc.value() ? ChunkResult::kGood : ChunkResult::kDamaged;
}

bool BlockProtocol::receive_checked_data(std::span<uint8_t> buffer, uint16_t chunk_size,
                                         uint16_t id) {
  platform::Clock& clock = driver_.clock();
  const auto length = static_cast<uint16_t>(buffer.size());
  const uint16_t first = std::max<uint16_t>(chunk_size, 1);
  const uint64_t line_bytes = kChunkGrowthLimitUs / byte_time_us(driver_);
  const uint16_t most =
      first >= kChunkGrowFrom
          ? static_cast<uint16_t>(std::max<uint64_t>(
                first, std::min<uint64_t>({kChunkCeiling, 4u * uint64_t{first}, line_bytes})))
          : first;
  const uint16_t floor = std::min(kChunkFloor, first);
  // What the line has taught carries from one Turbo block to the next; the
  // small chunks of a listing neither learn from it nor teach it.
  const bool learns = first >= kChunkGrowFrom;
  uint16_t size =
      !learns || ext.chunk_target == 0 ? first : std::clamp(ext.chunk_target, floor, most);
  int clean_chunks = learns ? ext.clean_chunks : 0;
  const uint64_t bound_us = no_progress_us(most);
  uint16_t offset = 0;
  uint64_t last_progress = clock.monotonic_us();
  for (;;) {
    if (offset == length) {
      ext.last_data_id = id;
      ext.last_data_length = length;
      ext.last_data_checked = true;
      remaining = 0;
      send_done(id, length);
      return true;
    }
    const auto n = std::min<uint16_t>(size, static_cast<uint16_t>(length - offset));
    remaining = static_cast<uint16_t>(length - offset - n);
    driver_.reset_seven_wire();
    send_reply_frame(kReplySend, id, offset, n);
    const ChunkResult got = receive_checked_chunk(id, offset, buffer.subspan(offset, n));
    if (got == ChunkResult::kGood) {
      offset = static_cast<uint16_t>(offset + n);
      transfer_total += n;
      bytes_moved += n;
      show_transfer_progress();
      last_progress = clock.monotonic_us();
      if (++clean_chunks >= kCleanChunksToGrow && size < most) {
        size = static_cast<uint16_t>(std::min<uint32_t>(most, uint32_t{size} * 2));
        clean_chunks = 0;
      }
      if (learns) {
        ext.chunk_target = size;
        ext.clean_chunks = clean_chunks;
      }
      continue;
    }
    clean_chunks = 0;
    size = std::max<uint16_t>(floor, static_cast<uint16_t>(size / 2));
    if (learns) {
      ext.chunk_target = size;
      ext.clean_chunks = 0;
    }
    // What is left of a chunk cut short must not be taken for the next one.
    if (got == ChunkResult::kCut) drain_line();
    if (const auto key = ui_.peek_key(); key && key->ch == kEscChar) return false;
    if (clock.monotonic_us() - last_progress >= bound_us) {
      send_reply_frame(kReplyRefuse, id, offset, 0);
      return false;
    }
  }
}

}  // namespace crv::link
