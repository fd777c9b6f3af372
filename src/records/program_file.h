#pragma once
// The program file CRV.EXE and its 34-byte settings block: the settings
// record followed by the four hex digits of `port_address`.
//
// Placement: the block is part of this executable's read-only data, directly
// after a 16-byte marker that occurs nowhere else in the file. Its file
// offset is wherever the linker put it, so readers and Save find it by
// scanning the file for the marker (exactly one hit, else the file is not a
// program file) and rewrite the 34 bytes after it in place.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_file_host.h"
#include "records/settings_record.h"

namespace crv::records {

inline constexpr size_t kSettingsBlockSize = 34;
inline constexpr size_t kBlockRecordOffset = 0;
inline constexpr size_t kBlockPortAddressOffset = 30;
inline constexpr size_t kPortAddressSize = 4;
inline constexpr size_t kSettingsMarkerSize = 16;

using PortAddress = std::array<char, kPortAddressSize>;
inline constexpr PortAddress kFactoryPortAddress = {'0', '3', 'F', '8'};

struct SettingsBlock {
  SettingsRecord record = initial_settings();
  PortAddress port_address = kFactoryPortAddress;
  friend bool operator==(const SettingsBlock&, const SettingsBlock&) = default;
};

using SettingsBlockBytes = std::array<uint8_t, kSettingsBlockSize>;

SettingsBlockBytes encode_settings_block(const SettingsBlock& block);
SettingsBlock decode_settings_block(std::span<const uint8_t> bytes);  // at least 34 bytes

// The marker as it is compiled into this executable.
std::span<const uint8_t> settings_marker();
// The block as it is compiled into this executable (the Initial settings).
SettingsBlock built_in_settings_block();

// File offset of the settings block (the byte after the marker), when the
// marker occurs exactly once and the whole block follows it.
std::optional<size_t> find_settings_block(std::span<const uint8_t> file);

// The settings block of the program file at a host path, when it is one.
std::optional<SettingsBlock> read_program_block(const platform::HostFiles& files,
                                                std::string_view path);

enum class ProgramFileAction : uint8_t {
  kKept,       // already a copy of the running build
  kCopied,     // first start: the executable was copied
  kRefreshed,  // another build: replaced, the saved settings block kept
  kReplaced,   // the file was no program file: replaced by a fresh copy
  kFailed,     // the executable could not be read or the file not written
};

struct ProgramFileStatus {
  ProgramFileAction action = ProgramFileAction::kFailed;
  // The block start-up uses: read back from the home's program file, or the
  // built-in one when that cannot be read.
  SettingsBlock block;
  bool block_from_file = false;
};

// Makes `program_path` a copy of the running executable at `executable_path`
// carrying the settings block it already holds. A build counts as "newer"
// when its bytes differ from the program file anywhere outside the settings
// block: the program file is always the program that runs, because Remote
// install sends it to the other computer.
ProgramFileStatus install_program_file(platform::HostFiles& files, std::string_view executable_path,
                                       std::string_view program_path);

}  // namespace crv::records
