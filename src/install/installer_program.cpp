#include "install/installer_program.h"

#include "install/boot_line.h"
#include "records/program_file.h"
#include "records/settings_state.h"

namespace crv::install {
namespace {

// A read error discards what was read so far, so a partial file is not returned.
std::optional<std::vector<uint8_t>> read_whole(platform::DosFs& fs, const std::string& path) {
  auto h = fs.open(path, platform::OpenMode::kRead);
  if (!h) return std::nullopt;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> block(kBlockSize);
  for (;;) {
    auto n = fs.read(*h, block);
    if (!n) {
      fs.close(*h);
      return std::nullopt;
    }
    if (*n == 0) break;
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*n));
  }
  fs.close(*h);
  return bytes;
}

}  // namespace

ProgramLookup read_program_file(const platform::Process& process, platform::DosFs& fs,
                                std::string_view startup_directory) {
  ProgramLookup out;
  records::ProgramFileLocation where = records::locate_program_file(process, fs, startup_directory);
  if (!where.found) return out;
  ProgramFile file;
  file.path = where.path + std::string(records::kProgramFileName);
  platform::FindBlock entry;
  if (!fs.find_first(file.path, 0, entry)) return out;
  file.size = entry.size();
  if (file.size > kLargestProgram) {
    out.problem = ProgramProblem::kTooLarge;
    return out;
  }
  auto bytes = read_whole(fs, file.path);
  if (!bytes || bytes->size() != file.size) return out;
  auto at = records::find_settings_block(*bytes);
  if (!at) return out;
  file.bytes = std::move(*bytes);
  file.block_offset = *at;
  out.file = std::move(file);
  return out;
}

void adjust_sent_settings(std::span<uint8_t> block, const records::SettingsRecord& live,
                          uint8_t remote_port, uint8_t agreed_speed) {
  namespace off = records::settings_offset;
  const records::SettingsBytes mine = records::encode_settings(live);
  auto take = [&](size_t from, size_t to) {
    for (size_t i = from; i <= to; ++i) block[records::kBlockRecordOffset + i] = mine[i];
  };
  take(off::kTurboCopy, off::kOnlyOnTarget);
  take(off::kDateMode, off::kSimulateCopy);
  block[records::kBlockRecordOffset + off::kParallelMode] = records::kNo;
  block[records::kBlockRecordOffset + off::kPort] = remote_port;
  block[records::kBlockRecordOffset + off::kBaudIndex] = agreed_speed;
}

std::string needed_room_text(uint32_t size) {
  // Widened to 64 bits first, so the addition cannot wrap for a large size.
  return std::to_string(static_cast<uint64_t>(size) + kNeededRoomExtra);
}

}  // namespace crv::install
