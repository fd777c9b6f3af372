#pragma once
// DOS name matching for group tags: both the pattern and the entry name
// are turned into the 11-character name/extension field of the DOS file-name
// parse, and "?" in the pattern matches any character.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace crv::windows {

// Both names in their parsed 8 + 3 form; every position of the pattern
// is "?" or the entry's character.
bool name_matches(std::string_view spec, std::string_view name);

// At most 8 characters before the first "." and at most 3 after it.
bool fits_8_3(std::string_view name);

// The pattern list of a group tag: the text split at blanks and commas
// (each separator a zero byte), ended by 0xFF; specifications that do not fit
// 8.3 are wiped out with zeros.
std::string build_spec_list(std::string_view text);
// The specifications of a list, up to its 0xFF byte or its end.
std::vector<std::string> spec_list_items(std::string_view list);

}  // namespace crv::windows
