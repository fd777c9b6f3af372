#pragma once
// The Corvane home: the "directory of CRV.EXE" on this host. It holds the
// program file, batch files and the report file, and the DOS side reaches it
// either through the mapped drive it lies under or through a drive of its own.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_file_host.h"
#include "shell/host_options.h"

namespace crv::shell {

inline constexpr char kDefaultHomeDrive = 'Z';
inline constexpr std::string_view kHomeEnvVar = "CORVANE_HOME";
inline constexpr std::string_view kDefaultHomeName = ".corvane";  // under the user's home

// The home directory as chosen: --home, else CORVANE_HOME, else
// USER_HOME/.corvane; nothing when none of them is known.
std::optional<std::string> choose_home_dir(const std::optional<std::string>& home_option,
                                           const std::optional<std::string>& home_env,
                                           const std::optional<std::string>& user_home);

// The drives the options map, plus C: as the user's home directory when no
// --drive names C.
std::vector<DriveOption> mapped_drives(const HostOptions& options,
                                       const std::optional<std::string>& user_home);

struct HomePlacement {
  std::string host_dir;                  // canonical host path of the home
  std::optional<DriveOption> own_drive;  // a drive the DOS drives must add for it
  std::string dos_dir;                   // "Z:\\" or "C:\\WORK\\CRVHOME\\"
  std::string program_dos_path;          // dos_dir + "CRV.EXE"
};

// Where the home appears on the DOS side. `drives` hold canonical host
// paths. The home lies under a mapped drive when the drive's directory
// contains it and every name on the way is a valid 8.3 name (so that the DOS
// path names it plainly) and the program file's DOS path fits in 64
// characters; otherwise it gets the drive `letter`. Nothing when that letter
// is already taken by another directory.
std::optional<HomePlacement> place_home(std::string_view home_host_dir,
                                        std::span<const DriveOption> drives, char letter);

// True for a valid DOS 8.3 name (letters of either case).
bool is_plain_83_name(std::string_view name);

struct HomeResult {
  std::optional<HomePlacement> placement;
  std::string error;  // why there is no placement
};

// Chooses the home, creates it when missing and places it among the mapped
// drives (`drives` as given on the command line; they are canonicalised here).
HomeResult prepare_home(platform::HostFiles& files, const HostOptions& options,
                        std::span<const DriveOption> drives);

}  // namespace crv::shell
