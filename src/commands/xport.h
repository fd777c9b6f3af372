#pragma once
// Xport/Import between the two computers: the files a path file names are
// copied one at a time through the normal copy machinery. Xport gathers
// them, wherever they live on the computer with the path file, into the
// other computer's current directory; Import takes each one of that name
// from the other computer's current directory back to the directory the
// path file gives. The computer of the current window is the one whose path
// file is read: with the right window current the other computer is asked
// to run the command on its own left window.

#include <optional>
#include <string>
#include <string_view>

#include "commands/copy_context.h"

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

// The menu command: the checks, the choice, the path file name, the run.
// Returns whether the main screen must be drawn again.
bool xport_import_command(CopyContext& ctx);

// Xport and Import with the path file `name` from the current window's
// directory; with the right window current the other computer runs them.
void run_xport(CopyContext& ctx, std::string_view name);
void run_import(CopyContext& ctx, std::string_view name);
// CMD_PATH_FILE: the other computer asks this one to run Xport or Import on
// its own left window.
void handle_path_file_request(CopyContext& ctx, bool import, std::string_view name);

// --- The serving computer of an Import (CMD_PATH_ENTRY, once per entry).
// Looks for the entry's name in this computer's current directory only;
// when found, the WorkList holds that one file, its directory text being
// the entry's directory. The first request prepares the copy.
bool serve_import_request(CopyContext& ctx, std::string_view entry_path);
// Sends the file serve_import_request found; false when the copy failed
// (the Import then ends).
bool send_import_file(CopyContext& ctx);
// The requests ended: another command came (the Import is complete), the
// copy failed, or the link was lost.
void end_import_serving(CopyContext& ctx, bool link_lost);

// --- The requesting computer of an Import, inside the receiving side of
// the copy.
// After a received list: asks for the next entry's file, or ends the
// requests. False when the link was lost.
bool continue_import(CopyContext& ctx);
// The copy ended: the path file is closed.
void end_import(CopyState& st);
// The directory a received list goes to: the window's directory and the
// list's relative path, or, for a list with a full directory, the directory
// this computer's Import asked for. Nothing: the list's directory is refused.
std::optional<std::string> received_list_directory(const CopyState& st,
                                                   std::string_view window_path,
                                                   std::string_view rel_path);
// Whether an entry of a received list may be written: during an Import only
// the file asked for.
bool received_name_allowed(const CopyState& st, std::string_view rel_path, std::string_view name);

// Binds the main menu's Xport/Import entry for one computer, on the copy
// context its other copies use (it must outlive the binding).
void install_xport(shell::Computer& c, CopyContext& ctx);

}  // namespace crv::commands
