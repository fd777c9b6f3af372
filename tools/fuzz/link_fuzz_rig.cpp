/*
 * Plays both ends of a serial cable in one process: LinkRig sets up a computer and runs one
 * command on it, while OtherComputer stands behind its serial port. The bursts are turned into
 * wire bytes before the run; wait_event() lets them in one at a time, and what the computer writes
 * gathers in heard_, where listen() splits it into frames and queues the answers. Reads take from
 * two queues, the answers first and then what has arrived of the bursts. Both ends share one
 * VirtualClock, which moves as the line is polled or waited on, so timeouts expire without real
 * time passing.
 */
#include "link_fuzz_rig.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/block_protocol.h"
#include "link/cable_link.h"
#include "link/command_codes.h"
#include "link/crc32.h"
#include "link/link_extension.h"
#include "platform/le_bytes.h"
#include "shell/subsystems.h"
#include "windows/dir_entry.h"
#include "windows/read_listing.h"
#include "windows/window_draw.h"

namespace crv::fuzz {
namespace {

using link::kCommandBlockSize;

// A documented data block goes in chunks of this size (what the receiver
// asks for unless the settings have changed it).
constexpr size_t kDataChunk = 512;
// Idle passes after the command: at least, and at most while bursts are left.
constexpr int kIdlePassesLeast = 2;
constexpr int kIdlePassesMost = 8;
// A served data block that this computer has not asked from for this long
// is given up (it flushed the request or went elsewhere).
constexpr uint64_t kServedGiveUpUs = 30'000'000;
// The request byte is not counted, since listen() removes it before the body starts. After the
// block come its 16-bit sum, the sequence number at kCommandBlockSize + 2 and the CRC at
// kCommandBlockSize + 4.
constexpr size_t kCheckedBlockFrame = kCommandBlockSize + 2 + link::kBlockTrailerSize;
// A picky other computer asks for checked chunks of this size at most; any
// other computer refuses a block after this many bad chunks in a row.
constexpr uint16_t kPickyChunk = 64;
// The count is raised before it is compared, so the ninth bad chunk in a row brings the refusal. A
// sound chunk that a picky computer asks for again counts as bad too, until the next chunk taken
// sets the count back to 0.
constexpr int kBadChunksMost = 8;
// A colliding block that this computer's request has not met by then
// arrives as any other.
constexpr uint64_t kCollideWaitUs = 3'000'000;

// CRV_FUZZ_TRACE=1 in the environment: the other computer tells on stderr
// what it sends and hears (to follow what an input does).
bool tracing() {
  static const bool on = [] {
    const char* v = std::getenv("CRV_FUZZ_TRACE");
    return v && *v && *v != '0';
  }();
  return on;
}
template <class... Args>
void trace(const char* format, Args... args) {
  if (!tracing()) return;
  if constexpr (sizeof...(Args) == 0) {
    std::fputs(format, stderr);
  } else {
    std::fprintf(stderr, format, args...);
  }
}

// Short input leaves the rest of the initial block in place, and input longer than a block is cut
// here. The constructor of OtherComputer uses the surplus to overwrite the trailer.
link::CommandBlockBytes block_of(std::span<const uint8_t> bytes) {
  link::CommandBlockBytes b = link::initial_command_block();
  std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
  return b;
}

// The frame must start at the block, without its request byte. The two bytes between the block and
// the sequence number are the plain sum, which the CRC leaves out.
uint32_t block_crc(std::span<const uint8_t> frame) {
  link::Crc32 crc;
  crc.update(frame.first(kCommandBlockSize));
  crc.update(frame.subspan(kCommandBlockSize + 2, 2));
  return crc.value();
}

// The id, offset and size go into the CRC but do not travel with the chunk. Both ends must take
// them from the request, so the right bytes sent for another offset or block still fail the check.
uint32_t chunk_crc(uint16_t id, uint16_t offset, std::span<const uint8_t> bytes) {
  std::array<uint8_t, 6> header{};
  put_u16le(header, 0, id);
  put_u16le(header, 2, offset);
  put_u16le(header, 4, static_cast<uint16_t>(bytes.size()));
  link::Crc32 crc;
  crc.update(header);
  crc.update(bytes);
  return crc.value();
}

void append_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void append_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The drive, made anew for every input (a command may have erased or
// renamed its files). The path is never destroyed: the exit handler that
// removes the drive runs after ordinary statics are gone.
const std::filesystem::path& drive_root() {
  // The exit handler captures nothing and calls drive_root() again, which by then just returns the
  // finished static. It is registered once per process, along with the one temporary directory
  // that process uses.
  static const std::filesystem::path* const root = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "crv-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    auto* path = new std::filesystem::path(tmpl);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::permissions(drive_root() / "ro.txt", std::filesystem::perms::owner_all, ec);
      std::filesystem::remove_all(drive_root(), ec);
    });
    return path;
  }();
  return *root;
}

platform::DriveMap make_drive() {
  const auto& root = drive_root();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(e.path(), ec);
  }
  std::filesystem::create_directories(root / "sub", ec);
  for (const char* name : {"a.txt", "b.doc", "ro.txt", "sub/c.txt"})
    std::ofstream(root / name) << name;
  // Every entry dated 1 January 2024, 12:00 local time, whenever and wherever
  // it runs: what the listings hold is the same from run to run.
  std::tm noon{};
  noon.tm_year = 2024 - 1900;
  noon.tm_mday = 1;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const timespec stamp{std::mktime(&noon), 0};
  const std::array<timespec, 2> times{stamp, stamp};
  // The times are set after everything is created, because making c.txt inside sub changes the
  // time of sub itself.
  for (const char* name : {"a.txt", "b.doc", "ro.txt", "sub/c.txt", "sub"})
    utimensat(AT_FDCWD, (root / name).c_str(), times.data(), 0);
  std::filesystem::permissions(root / "ro.txt", std::filesystem::perms::owner_read, ec);
  platform::DriveMap drives;
  drives.set('C', root.string());
  return drives;
}

std::vector<Burst> with_block(uint8_t ext_flags, const link::CommandBlock& block,
                              std::vector<Burst> line) {
  if (ext_flags & ext_flag::kBlockOnLine) {
    const BurstKind kind =
        (ext_flags & ext_flag::kCheckedBlock) ? BurstKind::kCheckedBlock : BurstKind::kBlock;
    // The block goes in front of the input's own bursts. Sent as a checked frame it takes sequence
    // number 1, and the next new checked block in the line gets 2.
    line.insert(line.begin(), block_burst(kind, block));
  }
  return line;
}

}  // namespace

// The count starts again from 0 when a virtual day is full, so code that compares ticks can meet
// the wrap at midnight.
uint32_t VirtualClock::ticks() {
  return static_cast<uint32_t>(static_cast<double>(now_us_) / 1e6 * platform::kTicksPerSecond) %
         platform::kTicksPerDay;
}

constexpr uint64_t kKeyAfterUs = 120'000'000;

// Peeking does not use the key up: Esc stays on offer until read() restarts the 120 seconds. A
// loop that waits for a key therefore ends once enough virtual time has gone by.
std::optional<platform::BiosKey> NobodyTyping::peek() {
  if (clock_.monotonic_us() - last_key_us_ >= kKeyAfterUs) return platform::keys::kEsc;
  return std::nullopt;
}

platform::BiosKey NobodyTyping::read() {
  last_key_us_ = clock_.monotonic_us();
  return platform::keys::kEsc;
}

bool NobodyTyping::wait(std::chrono::milliseconds timeout) {
  clock_.advance_us(static_cast<uint64_t>(timeout.count()) * 1000);
  return true;
}

// --- The other computer.

OtherComputer::OtherComputer(VirtualClock& clock, const std::vector<Burst>& line, bool picky)
    : clock_(clock), picky_(picky), head_since_us_(clock.monotonic_us()) {
  // Checked blocks of both kinds share this counter, and a repeat sends it unchanged: checked,
  // again, colliding go out as 1, 1, 2. A repeat with no checked block before it carries 0. The
  // repeat's contents come from its own burst, not from the block sent earlier.
  uint16_t seq = 0;
  uint16_t id = 0;
  for (const Burst& b : line) {
    Wire w;
    std::vector<uint8_t>& out = w.bytes;
    switch (b.kind) {
      case BurstKind::kRaw:
        out = b.bytes;
        break;
      case BurstKind::kBlock: {
        const auto bytes = block_of(b.bytes);
        out.push_back(link::kBlockRequest);
        out.insert(out.end(), bytes.begin(), bytes.end());
        append_u16(out, link::command_block_checksum(bytes));
        break;
      }
      case BurstKind::kCheckedBlock:
      case BurstKind::kCollidingBlock:
      case BurstKind::kBlockAgain: {
        if (b.kind != BurstKind::kBlockAgain) ++seq;
        w.collide = b.kind == BurstKind::kCollidingBlock;
        const auto bytes = block_of(b.bytes);
        out.push_back(link::kCheckedBlockRequest);
        out.insert(out.end(), bytes.begin(), bytes.end());
        append_u16(out, link::command_block_checksum(bytes));
        append_u16(out, seq);
        append_u32(out, block_crc(std::span<const uint8_t>(out).subspan(1)));
        break;
      }
      case BurstKind::kData: {
        const std::span<const uint8_t> payload(b.bytes);
        out.push_back(link::kDataRequest);
        // A payload of 1300 bytes makes chunks of 512, 512 and 276. They are queued together with
        // their sums, without waiting for an acknowledgement; an empty payload leaves the request
        // byte alone.
        for (size_t at = 0; at < payload.size(); at += kDataChunk) {
          const auto chunk = payload.subspan(at, std::min(kDataChunk, payload.size() - at));
          uint8_t sum = 0;
          for (uint8_t v : chunk) sum = static_cast<uint8_t>(sum + v);
          out.insert(out.end(), chunk.begin(), chunk.end());
          out.push_back(sum);
          out.push_back(link::kAckSeen);
        }
        break;
      }
      case BurstKind::kCheckedData:
      case BurstKind::kDamagedData: {
        ++id;
        // The length field has 16 bits, so a longer payload is cut to what the field can say. The
        // copy that is served is cut to the same length.
        const auto length = static_cast<uint16_t>(std::min<size_t>(b.bytes.size(), 0xFFFF));
        out.push_back(link::kCheckedDataRequest);
        append_u16(out, id);
        append_u16(out, length);
        append_u32(out, link::crc32(out));
        w.serve = Served{id, std::vector<uint8_t>(b.bytes.begin(), b.bytes.begin() + length),
                         b.kind == BurstKind::kDamagedData, 0};
        break;
      }
    }
    if (b.kind == BurstKind::kBlock || b.kind == BurstKind::kCheckedBlock ||
        b.kind == BurstKind::kBlockAgain || b.kind == BurstKind::kCollidingBlock) {
      // Bytes past the block's own replace the trailer that follows it.
      for (size_t i = kCommandBlockSize; i < b.bytes.size() && 1 + i < out.size(); ++i)
        out[1 + i] = b.bytes[i];
    }
    bursts_.push_back(std::move(w));
  }
}

// Polling costs a microsecond, so a loop that polls until a deadline comes to an end. It does not
// bring in the next burst; that is left to wait_event().
bool OtherComputer::data_ready() {
  clock_.advance_us(1);
  reading();
  return !answers_.empty() || !arrived_.empty();
}

// An answer overtakes burst bytes that are still unread, because the computer is waiting for the
// reply to what it has just sent.
std::optional<uint8_t> OtherComputer::read_byte() {
  reading();
  std::deque<uint8_t>& from = !answers_.empty() ? answers_ : arrived_;
  if (from.empty()) return std::nullopt;
  const uint8_t b = from.front();
  from.pop_front();
  return b;
}

uint8_t OtherComputer::read_modem_status() {
  clock_.advance_us(1);
  return 0;
}

// The event mask is ignored. A wait that finds bytes or releases a burst takes no time, and one
// that finds nothing uses up its whole timeout at once. An empty raw burst also ends the wait,
// with nothing to read.
bool OtherComputer::wait_event(uint8_t, uint32_t timeout_us) {
  reading();
  if (!answers_.empty() || !arrived_.empty() || next_burst()) return true;
  clock_.advance_us(timeout_us);
  return false;
}

bool OtherComputer::next_burst() {
  // Later bursts are held back while a data block is being served, so their bytes do not mix with
  // its chunks. Each reply about that block renews heard_us and with it the time limit.
  if (serving_) {
    if (clock_.monotonic_us() - serving_->heard_us < kServedGiveUpUs) return false;
    serving_.reset();
  }
  if (bursts_.empty()) return false;
  // A colliding block waits for this computer's request, for a while.
  if (bursts_.front().collide && clock_.monotonic_us() - head_since_us_ < kCollideWaitUs)
    return false;
  Wire w = std::move(bursts_.front());
  bursts_.pop_front();
  release(std::move(w));
  return true;
}

void OtherComputer::release(Wire w) {
  // The next burst is now at the front, so the time a colliding block may wait is counted from
  // here.
  head_since_us_ = clock_.monotonic_us();
  trace("other: burst of %zu bytes arrives (starts %02X)\n", w.bytes.size(),
        w.bytes.empty() ? 0 : w.bytes[0]);
  arrived_.insert(arrived_.end(), w.bytes.begin(), w.bytes.end());
  if (w.serve) {
    serving_ = std::move(w.serve);
    serving_->heard_us = clock_.monotonic_us();
  }
}

void OtherComputer::write_byte(uint8_t byte) {
  heard_.push_back(byte);
  listen(false);
}

// A frame goes out without a read in between: once this computer reads,
// what it has sent of a frame so far is all there is.
void OtherComputer::reading() {
  if (!heard_.empty()) listen(true);
}

// Takes frames off the front of heard_ until it can go no further. With reading false an
// unfinished frame is left for more bytes; with reading true the computer has turned to listen, so
// an unfinished frame is given up. body_ says whether the bytes belong to a body already announced
// or start something new.
void OtherComputer::listen(bool reading) {
  for (;;) {
    if (body_ == Body::kDataChunks) {
      // These chunks carry no length, so the end of one shows only when the computer stops sending
      // and reads.
      if (!reading || take_documented_chunk()) return;
      body_ = Body::kNone;  // what it sent is something else: read on
      continue;
    }
    if (body_ != Body::kNone) {
      if (heard_.size() >= body_size_) {
        finish_body();
        continue;
      }
      // With no bytes heard the body stays expected, since the computer must first read the answer
      // that lets it start sending.
      if (reading && !heard_.empty()) {  // cut short
        heard_.clear();
        body_ = Body::kNone;
      }
      return;
    }
    if (heard_.empty()) return;
    const uint8_t b = heard_.front();
    // The request gets no ready answer: the colliding block is released in its place, so both
    // sides have asked at the same moment. It does not have to wait out kCollideWaitUs for this.
    if (b == link::kCheckedBlockRequest && !bursts_.empty() && bursts_.front().collide) {
      heard_.erase(heard_.begin());
      serving_.reset();
      trace("other: heard block request b, sends its own\n");
      Wire w = std::move(bursts_.front());
      bursts_.pop_front();
      release(std::move(w));
      continue;
    }
    if (b == link::kBlockRequest || b == link::kCheckedBlockRequest) {
      heard_.erase(heard_.begin());
      serving_.reset();  // this computer starts another exchange
      answers_.push_back(link::kBlockReady);
      trace("other: heard block request %c, ready\n", b);
      if (b == link::kBlockRequest) {
        start_body(Body::kBlock, kCommandBlockSize + 2);
      } else {
        start_body(Body::kCheckedBlock, kCheckedBlockFrame);
      }
      continue;
    }
    if (b == link::kDataRequest) {
      heard_.erase(heard_.begin());
      serving_.reset();
      answers_.push_back(link::kDataReady);
      trace("other: heard data request, ready\n");
      body_ = Body::kDataChunks;
      chunk_acked_ = false;
      first_chunk_ = picky_;
      continue;
    }
    size_t size = 0;
    if (b == link::kCheckedDataRequest) size = link::kRequestFrameSize;
    if (b == link::kReplySend || b == link::kReplyDone || b == link::kReplyRefuse)
      size = link::kReplyFrameSize;
    if (size == 0 || (heard_.size() < size && reading)) {
      // One byte is dropped instead of the whole remainder, because a good frame may begin further
      // on. A frame with a wrong CRC is passed over in the same way.
      heard_.erase(heard_.begin());
      continue;
    }
    if (heard_.size() < size) return;
    const std::span<const uint8_t> f = std::span<const uint8_t>(heard_).first(size);
    if (get_u32le(f, size - 4) != link::crc32(f.first(size - 4))) {
      heard_.erase(heard_.begin());
      continue;
    }
    take_frame(size);
    // The frame stays in heard_ while take_frame() reads it, but must be gone before the next
    // turn: take_frame() may have started a chunk body, and these bytes would be counted into it.
    heard_.erase(heard_.begin(), heard_.begin() + static_cast<ptrdiff_t>(size));
  }
}

void OtherComputer::start_body(Body body, size_t size) {
  body_ = body;
  body_size_ = size;
}

void OtherComputer::finish_body() {
  const std::span<const uint8_t> f = std::span<const uint8_t>(heard_).first(body_size_);
  bool sound = false;
  switch (body_) {
    case Body::kBlock:
    case Body::kCheckedBlock: {
      const auto bytes = f.first<kCommandBlockSize>();
      sound = get_u16le(f, kCommandBlockSize) == link::command_block_checksum(bytes);
      if (body_ == Body::kCheckedBlock)
        sound = sound && get_u32le(f, kCommandBlockSize + 4) == block_crc(f);
      answers_.push_back(sound ? link::kAck : link::kNak);
      trace("other: block with command %02X in, %s\n", f[link::command_block_offset::kCommand],
            sound ? "ACK" : "NAK");
      break;
    }
    case Body::kChunk: {
      const auto bytes = f.first(listen_size_);
      sound = get_u32le(f, listen_size_) == chunk_crc(listen_id_, listen_offset_, bytes);
      // A picky computer turns down its first chunk although it is sound. The offset stays where
      // it was, so ask_chunk() asks for the same bytes again. A damaged first chunk uses up this
      // one refusal.
      const bool again = first_chunk_ && sound;
      first_chunk_ = false;
      trace("other: %u bytes at %u of data block %u in, %s\n", listen_size_, listen_offset_,
            listen_id_,
            !sound  ? "damaged"
            : again ? "asked for again"
                    : "taken");
      // The chunk is removed and the body closed before ask_chunk(), which may open the next body.
      // Leaving through the common end of the method would close that one again.
      heard_.erase(heard_.begin(), heard_.begin() + static_cast<ptrdiff_t>(body_size_));
      body_ = Body::kNone;
      if (sound && !again) {
        listen_offset_ = static_cast<uint16_t>(listen_offset_ + listen_size_);
        listen_bad_ = 0;
      } else if (++listen_bad_ > kBadChunksMost) {
        answer_reply(link::kReplyRefuse, listen_id_, listen_offset_, 0);
        return;
      }
      ask_chunk();
      return;
    }
    case Body::kNone:
    case Body::kDataChunks:
      break;
  }
  heard_.erase(heard_.begin(), heard_.begin() + static_cast<ptrdiff_t>(body_size_));
  body_ = Body::kNone;
}

// Returns true when the bytes were taken as a chunk or none have come yet. False means they are
// something else, and listen() then reads what is left in heard_ as the start of a new exchange.
bool OtherComputer::take_documented_chunk() {
  if (heard_.empty()) return true;  // nothing sent yet
  // After an ACK the sender says it saw it, then sends the next chunk.
  size_t from = 0;
  if (chunk_acked_) {
    if (heard_[0] != link::kAckSeen) return false;
    from = 1;
  }
  // A chunk needs at least one data byte and its sum. After the last chunk only the byte kAckSeen
  // comes, which is removed here and ends the data block.
  if (heard_.size() - from < 2) {
    heard_.erase(heard_.begin(), heard_.begin() + static_cast<ptrdiff_t>(from));
    return false;
  }
  uint8_t sum = 0;
  // The last byte is taken as the sum of all those before it: 01 02 03 06 passes, since 1 + 2 + 3
  // = 6. Sums are kept to 8 bits.
  for (size_t i = from; i + 1 < heard_.size(); ++i) sum = static_cast<uint8_t>(sum + heard_[i]);
  if (sum != heard_.back()) {
    heard_.erase(heard_.begin(), heard_.begin() + static_cast<ptrdiff_t>(from));
    return false;
  }
  const bool again = first_chunk_;
  first_chunk_ = false;
  trace("other: chunk of %zu bytes in, %s\n", heard_.size() - from - 1, again ? "resend" : "ACK");
  heard_.clear();
  answers_.push_back(again ? link::kResend : link::kAck);
  chunk_acked_ = !again;
  return true;
}

void OtherComputer::take_frame(size_t size) {
  const std::span<const uint8_t> f = std::span<const uint8_t>(heard_).first(size);
  const uint16_t id = get_u16le(f, 1);
  if (f[0] == link::kCheckedDataRequest) {
    // This computer sends a checked block: all of it in one chunk.
    serving_.reset();
    listen_id_ = id;
    listen_length_ = get_u16le(f, 3);
    trace("other: heard checked data request %u of %u bytes\n", id, listen_length_);
    // A request for no bytes gets no answer, and no body is opened for it.
    if (listen_length_ == 0) return;
    listen_offset_ = 0;
    listen_bad_ = 0;
    first_chunk_ = picky_;
    ask_chunk();
    return;
  }
  trace("other: heard reply %02X for data block %u\n", f[0], id);
  // serving_ is already empty when a done reply is repeated, so the id kept in served_last_ is
  // what lets it be confirmed a second time.
  if (!serving_ && f[0] == link::kReplyDone && id == served_last_) {
    answers_.push_back(link::kDoneSeen);  // the done reply came again
    return;
  }
  if (!serving_ || id != serving_->id) return;
  serving_->heard_us = clock_.monotonic_us();
  if (f[0] == link::kReplySend) {
    serve_chunk(get_u16le(f, 3), get_u16le(f, 5));
    return;
  }
  if (f[0] == link::kReplyDone) answers_.push_back(link::kDoneSeen);
  served_last_ = serving_->id;
  serving_.reset();
}

void OtherComputer::ask_chunk() {
  // A picky computer takes 150 bytes as 64, 64 and 22, asking at offsets 0, 0 again, 64 and 128;
  // any other asks for all 150 at once. When the offset reaches the length, the done reply goes
  // out.
  if (listen_offset_ == listen_length_) {
    answer_reply(link::kReplyDone, listen_id_, listen_length_, 0);
    return;
  }
  const uint16_t left = static_cast<uint16_t>(listen_length_ - listen_offset_);
  listen_size_ = picky_ ? std::min(left, kPickyChunk) : left;
  answer_reply(link::kReplySend, listen_id_, listen_offset_, listen_size_);
  start_body(Body::kChunk, size_t{listen_size_} + 4);
}

void OtherComputer::serve_chunk(uint16_t offset, uint16_t size) {
  const std::vector<uint8_t>& payload = serving_->payload;
  // The offset is checked before it is subtracted, so the difference cannot wrap. With a payload
  // of 100 bytes, 20 bytes at offset 90 are more than the 10 left, and nothing is sent.
  if (size == 0 || offset > payload.size() || size > payload.size() - offset) return;
  const auto chunk = std::span<const uint8_t>(payload).subspan(offset, size);
  uint32_t crc = chunk_crc(serving_->id, offset, chunk);
  if (serving_->damage_next) {
    // One flipped bit is enough to fail the check. The mark is cleared at once, so the same chunk
    // asked for again comes with a good CRC.
    crc ^= 1;
    serving_->damage_next = false;
  }
  trace("other: serves %u bytes at %u of data block %u\n", size, offset, serving_->id);
  answer(chunk);
  std::array<uint8_t, 4> trailer{};
  put_u32le(trailer, 0, crc);
  answer(trailer);
}

void OtherComputer::answer_reply(uint8_t code, uint16_t id, uint16_t offset, uint16_t size) {
  std::array<uint8_t, link::kReplyFrameSize> f{};
  f[0] = code;
  put_u16le(f, 1, id);
  put_u16le(f, 3, offset);
  put_u16le(f, 5, size);
  put_u32le(f, 7, link::crc32(std::span<const uint8_t>(f).first(7)));
  answer(f);
}

// The caller owns the device; other_ is a plain pointer to it, usable while that device lives. Any
// base but 0x3F8 gets null, and LinkRig selects this one.
std::unique_ptr<platform::SerialDevice> OnePort::open_serial(uint16_t base) {
  if (base != 0x3F8) return nullptr;
  auto dev = std::make_unique<OtherComputer>(clock_, line_, picky_);
  other_ = dev.get();
  return dev;
}

// --- The computer.

LinkRig::LinkRig(uint8_t flags, uint8_t ext_flags, const link::CommandBlock& block,
                 std::vector<Burst> line)
    : drives_(make_drive()),
      ports_(clock_, with_block(ext_flags, block, std::move(line)),
             (ext_flags & ext_flag::kPicky) != 0),
      c_(platform::Host{screen_, display_, keyboard_, clock_, fs_, process_, ports_}),
      ext_flags_(ext_flags),
      block_(block) {
  records::SettingsRecord& s = c_.settings.live;
  s.right_window_local = (flags & flag::kLocal) ? records::kYes : records::kNo;
  s.generate_report = (flags & flag::kReport) ? records::kYes : records::kNo;
  s.show_hidden = records::kYes;
  if (flags & flag::kSubsystems) {
    c_.shell.startup_directory = "C:\\";
    shell::install_subsystems(c_);
  }
  if (flags & flag::kBatch) c_.shell.batch_name = "NIGHTLY";
  c_.shell.remote_in_control = (flags & flag::kHeld) != 0;
  c_.port.select_port(ports_, 0, "03F8");
  c_.port.program_uart(7);
  windows::read_startup_listings(c_.windows);
  windows::WindowModel& m = c_.window_model;
  if (flags & flag::kRightListing) {
    m.listing.copy_half(windows::Half::kLeft, windows::Half::kRight);
    m.right_state = m.left_state;
    // The copied state brings the left window's column along, so the right one is put back.
    m.right_state.screen_col = windows::kRightWindowCol;
  }
  // The flag alone is not enough: without a listing on the right, the left window stays current.
  m.right_current = (flags & flag::kRightCurrent) && m.listing.has_listing(windows::Half::kRight);
  m.load_window_state();
  windows::draw_both_windows(c_.windows);

  link::LinkExtension& ext = c_.cable_link.protocol().ext;
  ext.allowed = (ext_flags & ext_flag::kNoExtensions) == 0;
  if (ext_flags & ext_flag::kPeerSpeaks) {
    ext.peer_version = link::kExtensionVersion;
    ext.peer_features = link::kFeaturesSpoken;
  }
}

void LinkRig::run() {
  link::CableLink& cable = c_.cable_link;
  if (ext_flags_ & ext_flag::kBlockOnLine) {
    // Receiving waits on the line, which brings in the first burst. If the block is not accepted
    // no command runs, but the idle passes below still do.
    if (cable.protocol().receive_command_block()) cable.dispatch_command();
  } else {
    cable.block() = block_;
    cable.dispatch_command();
  }
  OtherComputer* other = ports_.other();
  for (int pass = 0; pass < kIdlePassesMost; ++pass) {
    if (pass >= kIdlePassesLeast && (!other || !other->line_left())) break;
    cable.idle_poll();
  }
  const link::LinkExtension& ext = cable.protocol().ext;
  trace(
      "computer: %s listing of the other, %zu listings taken, peer version %u, "
      "held %d, bursts left %d\n",
      c_.window_model.listing.has_listing(windows::Half::kRight) ? "holds a" : "holds no",
      static_cast<size_t>(cable.listings_received), ext.peer_version,
      c_.shell.remote_in_control ? 1 : 0, other && other->line_left() ? 1 : 0);
  // The names are gathered only when tracing, to spare every other run the work.
  if (tracing()) {
    const windows::ListingBuffer& l = c_.window_model.listing;
    std::string names;
    for (size_t i = 0; i < l.entry_count(windows::Half::kLeft); ++i)
      names += " " + std::string(windows::record_name(l.record(windows::Half::kLeft, i)));
    trace("computer: left window%s\n", names.c_str());
  }
}

}  // namespace crv::fuzz
