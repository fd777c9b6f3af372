#pragma once
// The 8.3 names under which host file names appear in the DOS world. A host
// name that is already a valid 8.3 name shows upper-cased; any other gets an
// alias in the NAME~N.EXT style. The mapping depends only on the names in
// the directory, so it is the same every time the directory is read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crv::platform {

struct ShortName {
  std::string host;  // the host name, UTF-8
  std::string dos;   // its 8.3 name, code page 437, upper case ("README.TXT")
};

// The 8.3 name a host name shows as when it is a valid 8.3 name in code page
// 437 ("readme.txt" -> "README.TXT"); nothing otherwise.
std::optional<std::string> plain_short_name(std::string_view host_name);

// Highest alias number tried for one name base; a name that finds no free
// alias up to it stays out of the DOS world.
inline constexpr unsigned kMaxAliasNumber = 999999;

// Names every host name of one directory, in host-name byte order. Plain
// names are claimed first (the first in byte order wins when two differ only
// in case); every other name gets the lowest free alias number for its base,
// in the same order. Names that find no alias are left out of the result.
std::vector<ShortName> assign_short_names(std::vector<std::string> host_names,
                                          unsigned max_alias_number = kMaxAliasNumber);

// The host name for a file or directory created under an 8.3 name: the name
// in lower case, converted to UTF-8.
std::string host_name_for_new(std::string_view dos_name);

// The longest host name a file system keeps in one directory entry.
inline constexpr size_t kMaxHostName = 255;
// A host name that may name an entry in a directory it is given for: 1 to
// 255 bytes, no "/" and no NUL, not "." or "..", and not a temporary file's
// name (which no listing would show).
bool is_safe_host_name(std::string_view host_name);
// A host name as the text screen shows it: code page 437, one character per
// character of the name; what the code page lacks (and broken UTF-8 and
// control codes) shows as "_".
std::string host_name_display(std::string_view host_name);

}  // namespace crv::platform
