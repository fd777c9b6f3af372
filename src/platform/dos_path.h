#pragma once
// DOS path and file-name rules, without any host access: the 11-character
// FCB form of a name, wildcard matching on it, and the resolution of a DOS
// path ("C:\\UTIL\\X.TXT", "..\\A", "X.TXT") against a current drive and
// directory into the drive and its 8.3 components.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"

namespace crv::platform {

// 8 characters of name and 3 of extension, blank padded, upper case; "?" is
// a wildcard position.
using FcbName = std::array<char, 11>;

// Whether a byte may stand in a DOS file name (code page 437): no control
// codes, no blank, none of " * + , . / : ; < = > ? [ \ ] |.
bool is_dos_name_char(uint8_t c);

// ASCII letters only: DOS file names are compared without the country table.
char dos_upper(char c);
char dos_lower(char c);

// One path component as DOS normalises it: letters upper-cased, a name part
// longer than 8 or an extension longer than 3 cut. With `wildcards`, "*"
// fills the rest of its part with "?" and "?" stands as it is; without, both
// make the component invalid. Nothing for an invalid component (empty name,
// a second ".", a character DOS refuses). "." and ".." are not components.
std::optional<FcbName> component_to_fcb(std::string_view component, bool wildcards);

// The FCB form of "." and ".." as DOS matches them against a pattern.
FcbName dot_entry_fcb(bool parent);

// "NAME.EXT", or "NAME" without an extension.
std::string fcb_to_name(const FcbName& fcb);

// True when every position of the pattern is "?" or the name's character.
bool fcb_matches(const FcbName& pattern, const FcbName& name);

// A resolved DOS path: the drive and the 8.3 components from its root.
struct DosPath {
  uint8_t drive = 0;  // 0 = A
  std::vector<std::string> parts;
  // Set when the last component was taken as a search pattern.
  std::optional<FcbName> pattern;
};

// "C:\\UTIL\\NEW"; with a pattern its name is appended.
std::string format_dos_path(const DosPath& path);

enum class PathUse : uint8_t {
  kFile,       // the last component names a file or directory
  kDirectory,  // as kFile, and a trailing backslash is allowed
  kPattern,    // the last component is a search pattern (may be empty: no match)
};

// Gives the current directory components of a drive, or nothing when the
// drive is not mapped.
using CurrentDirLookup = std::function<const std::vector<std::string>*(uint8_t drive)>;

// Resolves a path: "\\" and "/" both separate, "." and ".." are taken out,
// and no path reaches above the drive's root. Fails with kInvalidDrive for a
// drive that is not mapped, kPathNotFound for a malformed path, a component
// DOS refuses, a climb above the root, or a result longer than 64
// characters (drive, colon and backslash included).
std::optional<DosPath> resolve_dos_path(std::string_view path, PathUse use, uint8_t current_drive,
                                        const CurrentDirLookup& current_dir_of, DosError& error);

}  // namespace crv::platform
