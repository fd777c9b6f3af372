#pragma once
// The program file the installer sends: this installation's CRV.EXE, read
// whole, with the place of its settings block, and the adjustment of that
// block in the copy that goes to the other computer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/process.h"
#include "records/settings_record.h"

namespace crv::install {

// The bootstrap takes the size as seven decimal digits.
inline constexpr uint32_t kLargestProgram = 9'999'999;
// The bootstrap's own room on the other disk, on top of the file's size.
inline constexpr uint32_t kNeededRoomExtra = 3730;

struct ProgramFile {
  std::string path;   // DOS path of CRV.EXE
  uint32_t size = 0;  // as its directory entry gives it
  std::vector<uint8_t> bytes;
  size_t block_offset = 0;  // file offset of the settings block
};

enum class ProgramProblem : uint8_t { kNotFound, kTooLarge };

struct ProgramLookup {
  std::optional<ProgramFile> file;
  ProgramProblem problem = ProgramProblem::kNotFound;
};

// Finds CRV.EXE as the program does, takes its directory entry and reads it.
// Not found also when it cannot be read or carries no settings block.
ProgramLookup read_program_file(const platform::Process& process, platform::DosFs& fs,
                                std::string_view startup_directory);

// The copy's settings block (34 bytes): the copy options, the date range and
// the sort and filter settings become this computer's live ones (bytes
// 0x00-0x11, 0x14-0x15); the cable becomes serial on the other computer's COM
// port at the agreed speed; every other byte keeps the file's value.
void adjust_sent_settings(std::span<uint8_t> block, const records::SettingsRecord& live,
                          uint8_t remote_port, uint8_t agreed_speed);

// The room the other disk needs, as decimal text.
std::string needed_room_text(uint32_t size);

}  // namespace crv::install
