/*
 * Plays the receiving end of the install over a serial line. A run reads the image file the
 * console stored, takes the patched fields from it and deletes it, then agrees on a speed, fetches
 * the program in blocks and writes the batch file. The two sides meet at the console speed between
 * the phases, and a wait that runs out ends the run. Progress gathers in a local record that is
 * copied out under a mutex, so a test on another thread can read it while the run goes on.
 */
#include "installer_sim_bootstrap.h"

#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "install/boot_line.h"
#include "install/bootstrap_image.h"
#include "install/bootstrap_peer.h"
#include "install/installer_line.h"
#include "platform/le_bytes.h"

namespace crv::install::testing {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kWaitGoOnTicks = 180;
constexpr uint32_t kWaitTrialTicks = 90;
constexpr uint32_t kWaitProbeTicks = 10;
constexpr uint32_t kWaitAskTicks = 90;
constexpr uint32_t kWaitStartTicks = 360;
constexpr uint32_t kBlockTicks = 270;
// Bytes that must be free beyond the program itself. A 40000-byte program needs 42000 here, and
// with the 1730 bytes the image already took that makes the 43730 the tests expect in the message.
constexpr uint64_t kRoomExtra = 2000;

std::string zero_text(std::span<const uint8_t> field) {
  std::string s;
  for (uint8_t b : field) {
    if (b == 0) break;
    s.push_back(static_cast<char>(b));
  }
  return s;
}

// One attempt at a block, as the receiving side of the block transfer.
bool receive_block(BootLine& line, std::span<uint8_t> into, uint16_t chunk, int& refused) {
  // Leftovers of a failed attempt must go first, or they could be taken for the greeting of the
  // new one.
  line.drain();
  bool greeted = false;
  for (int i = 0; i < kHelloTries && !greeted; ++i) greeted = line.receive_byte() == kBlockHello;
  if (!greeted) return false;
  line.send_byte(kBlockReady);
  for (size_t at = 0; at < into.size(); at += chunk) {
    // The last chunk may be short: 1000 bytes in chunks of 800 arrive as 800 and then 200, each
    // with its own sum.
    const size_t n = std::min<size_t>(chunk, into.size() - at);
    uint16_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
      std::optional<uint8_t> b = line.receive_byte();
      if (!b) return false;
      into[at + i] = *b;
      sum = static_cast<uint16_t>(sum + *b);
    }
    std::optional<uint8_t> lo = line.receive_byte();
    // The sum comes low byte first, so 0x34, 0x12 means 0x1234. A missing low byte skips the
    // second wait, and an incomplete sum is refused like a wrong one.
    std::optional<uint8_t> hi = lo ? line.receive_byte() : std::nullopt;
    if (!hi || sum != static_cast<uint16_t>(*lo | *hi << 8)) {
      line.send_byte(kChunkNak);
      ++refused;
      return false;
    }
    line.send_byte(kChunkAck);
  }
  return true;
}

}  // namespace

ModelRecord BootstrapModel::record() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_;
}

void BootstrapModel::run(BootContext& ctx) {
  const fs::path self = ctx.dir / "JUG0A13.COM";
  std::vector<uint8_t> image;
  {
    // The inner scope closes the file before it is deleted further down.
    std::ifstream in(self, std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ModelRecord rec;
  // The size is compared first, which keeps the byte and field reads after it inside the image.
  rec.image_intact =
      image.size() == kBootstrapImageSize && image[0] == 0xEB && image[1] == 0x73 &&
      zero_text(std::span(image).subspan(boot_offset::kSelfName, 12)) == "JUG0A13.COM";
  auto publish = [&] {
    std::lock_guard<std::mutex> lock(mutex_);
    record_ = rec;
  };
  if (!rec.image_intact || setup_.never_starts) {
    publish();
    return;
  }
  std::span<const uint8_t> img(image);
  rec.chunk_size = get_u16le(img, boot_offset::kChunkSize);
  rec.size_text = zero_text(img.subspan(boot_offset::kSizeText, kSizeTextLength));
  rec.wanted_speed = img[boot_offset::kWantedSpeed];
  rec.com_index = img[boot_offset::kComIndex];
  for (char c : zero_text(img.subspan(boot_offset::kBatchText, kBatchTextField)))
    rec.batch_text.push_back(c == static_cast<char>(kStoredCarriageReturn) ? '\r' : c);
  rec.program_name = zero_text(img.subspan(boot_offset::kProgramName, kProgramNameField));
  fs::remove(self);
  publish();

  InstallerLine device(&ctx.line, ctx.clock);
  BootLine line(device, ctx.clock);
  // An image without a size counts as 0 bytes, because std::stoull throws on empty text.
  const uint64_t size = std::stoull(rec.size_text.empty() ? "0" : rec.size_text);
  const fs::path program = ctx.dir / rec.program_name;
  bool created = false;
  // The last byte has to leave at its own speed before the console sets the port back to its baud
  // rate.
  auto end = [&] {
    while (!device.transmitter_empty()) {
    }
    line.wait_ticks(2);
    publish();
  };
  auto error_exit = [&] {
    line.set_speed(kConsoleSpeed);
    if (created) fs::remove(program);
    rec.wrote_program = false;
    end();
  };
  auto carries = [&](uint8_t speed) { return speed <= setup_.fastest_speed; };

  line.set_speed(kConsoleSpeed);
  line.send_byte(boot_byte::kRunning);
  if (!line.wait_for_byte(boot_byte::kGoOn, kWaitGoOnTicks) || ctx.stop) return end();
  const bool found = setup_.program_on_path || fs::exists(program);
  // A program that is already there needs no room, so a nearly full disk does not stop the
  // install.
  if (ctx.disk_free < size + kRoomExtra && !found) {
    line.send_byte(boot_byte::kNoRoom);
    return end();
  }
  line.send_byte(boot_byte::kRoom);
  if (!line.wait_for_byte(boot_byte::kBeginTrial, kWaitTrialTicks) || ctx.stop) return end();

  uint8_t wanted = rec.wanted_speed;
  line.set_speed(wanted);
  const bool lowered = wanted == kSpeed115200 && setup_.divisor_one_fails;
  if (lowered) wanted = kSpeed57600;
  line.wait_ticks(1);
  line.set_speed(kConsoleSpeed);
  line.send_byte(lowered ? boot_byte::kTargetLowered : boot_byte::kTargetKept);

  // Steps down one speed index per round until the probe is heard. With a start at 7 and a line
  // that carries up to 5, rounds 7 and 6 pass in silence and 5 is agreed. Reaching kSpeed4800
  // gives up without trying it.
  for (;;) {
    line.wait_ticks(1);
    line.set_speed(wanted);
    bool heard = false;
    if (carries(wanted)) {
      heard = line.wait_for_byte(boot_byte::kTrialProbe, kWaitProbeTicks);
    } else {
      line.wait_ticks(kWaitProbeTicks);  // only noise arrives
    }
    if (heard) {
      line.send_byte(boot_byte::kTrialAnswer);
      line.wait_ticks(1);
      break;
    }
    if (--wanted == kSpeed4800 || ctx.stop) return end();
  }
  rec.agreed_speed = wanted;
  publish();

  line.set_speed(kConsoleSpeed);
  if (!line.wait_for_byte(boot_byte::kAskProgram, kWaitAskTicks)) return end();
  if (found) {
    line.send_byte(boot_byte::kProgramPresent);
  } else {
    line.send_byte(boot_byte::kProgramWanted);
    std::ofstream out(program, std::ios::binary | std::ios::trunc);
    created = true;
    line.set_speed(wanted);
    line.set_countdown(1, kWaitStartTicks);
    bool started = false;
    while (!started && !line.countdown_expired(1) && !ctx.stop) {
      line.send_byte(boot_byte::kReady);
      started = line.receive_byte() == boot_byte::kStart;
    }
    if (!started) return error_exit();
    std::vector<uint8_t> block;
    for (uint64_t left = size; left > 0;) {
      block.resize(std::min<uint64_t>(left, kBlockSize));
      // The countdown covers one block with all its repeats; a refused chunk makes the whole block
      // start again.
      line.set_countdown(1, kBlockTicks);
      bool got = false;
      while (!got && !line.countdown_expired(1) && !ctx.stop) {
        got = receive_block(line, block, rec.chunk_size, rec.refused_chunks);
      }
      if (!got || ctx.disk_free < block.size()) return error_exit();
      out.write(reinterpret_cast<const char*>(block.data()),
                static_cast<std::streamsize>(block.size()));
      ctx.disk_free -= block.size();
      left -= block.size();
      ++rec.blocks;
      rec.wrote_program = true;
      publish();
    }
    line.set_speed(kConsoleSpeed);
  }
  {
    // The batch file is written and closed before the final byte, since the installer may type its
    // name as soon as it hears that. Binary mode keeps the CR LF pairs exact.
    std::ofstream bat(ctx.dir / "JUG0A13L.BAT", std::ios::binary | std::ios::trunc);
    bat << rec.batch_text;
  }
  rec.wrote_batch = true;
  line.send_byte(boot_byte::kGoOn);
  rec.sent_done = true;
  end();
}

BootstrapRunner model_runner(std::shared_ptr<BootstrapModel> model) {
  // The captured pointer keeps the model alive as long as the runner, while the test holds its own
  // to read the record.
  return [model](BootContext& ctx) { model->run(ctx); };
}

}  // namespace crv::install::testing
