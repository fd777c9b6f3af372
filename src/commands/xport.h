#pragma once
// Xport/Import: the files a path file names are copied through the normal
// copy machinery. Xport gathers them, wherever they live, into the other
// window's directory; Import takes each one of that name from the other
// window's directory back to the directory the path file gives.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/copy_context.h"
#include "commands/xport_path_file.h"
#include "link/command_block.h"

namespace crv::shell {
struct Computer;
}

namespace crv::commands {

inline constexpr std::string_view kXportBarText =
    "Press [Tab] to select.  Press [Enter], [X] or [I] to execute.";
inline constexpr std::string_view kXportPrompt = "Name of Xport Pathfile: ";
inline constexpr std::string_view kImportPrompt = "Name of Import Pathfile: ";
inline constexpr size_t kPathFileNameCapacity = 12;
inline constexpr size_t kPathFileNameWidth = 13;

// What an Xport or Import keeps while it runs; the report wording follows
// the flags.
struct XportState {
  bool exporting = false;
  bool importing = false;
};

enum class PathFileKind : uint8_t { kXport = 1, kImport = 2 };

// Xport with the path file `name` from the current window's directory into
// the other window's (Local mode). False when nothing was copied because
// the path file or its entries gave nothing to copy.
bool local_xport(CopyContext& ctx, XportState& xs, std::string_view name);
// Import with the path file `name`: every entry's file of that name in the
// other window's directory goes back to the entry's directory (Local mode).
bool local_import(CopyContext& ctx, XportState& xs, std::string_view name);

// The menu command: the choice, the path file name, the run. Returns
// whether the main screen must be drawn again.
bool xport_import_command(CopyContext& ctx, XportState& xs);

// --- The link's part.
// CMD_PATH_FILE: A0 the kind, A1-A13 the path file name.
inline constexpr uint8_t kCmdPathFile = 0x1A;
// CMD_PATH_ENTRY: A4-A68 the full file name.
inline constexpr uint8_t kCmdPathEntry = 0x1B;
// The command byte that ends an Import.
inline constexpr uint8_t kCmdImportEnd = 0xFF;
namespace path_file_args {
inline constexpr size_t kKind = 0;
inline constexpr size_t kName = 1;
inline constexpr size_t kNameSize = 13;
}  // namespace path_file_args
namespace path_entry_args {
inline constexpr size_t kEntry = 4;
inline constexpr size_t kEntrySize = 65;
}  // namespace path_entry_args
inline constexpr uint8_t kImportFound = 0x00;
inline constexpr uint8_t kImportNotFound = 0xFF;

struct PathFileRequest {
  PathFileKind kind = PathFileKind::kXport;
  std::string name;
};
void encode_path_file_request(link::CommandBlock& b, PathFileKind kind, std::string_view name);
// The request as received; nothing when its name is not a plain file name
// in the current directory (anything but 2 counts as Xport).
std::optional<PathFileRequest> decode_path_file_request(const link::CommandBlock& b);

void encode_path_entry_request(link::CommandBlock& b, const PathEntry& e);
// The entry of a CMD_PATH_ENTRY, checked as a path file entry is (the drive
// is the requesting computer's, so only its form is checked here).
std::optional<PathEntry> decode_path_entry_request(const link::CommandBlock& b);

// The serving half of CMD_PATH_ENTRY on the computer that keeps the
// exported copies: looks for the entry's name in `serve_dir` only and, when
// found, leaves a one-file WorkList whose directory text is the entry's
// directory. Returns the reply code.
uint8_t serve_import_request(CopyContext& ctx, const link::CommandBlock& b,
                             std::string_view serve_dir);

// The requesting side's check of a file that arrives for an Import: it
// goes only to the directory that `requested` names, under its own name.
bool import_target_allowed(const PathEntry& requested, std::string_view received_dir,
                           std::string_view received_name);

// Binds the main menu's Xport/Import entry for one computer; the command's
// state lives in the returned object, which the computer keeps.
std::shared_ptr<void> install_xport(shell::Computer& c);

}  // namespace crv::commands
