/*
 * Compares DOS names in their padded 11-character form and turns the typed text of a group tag
 * into a list of patterns. build_spec_list makes the list and spec_list_items takes it apart
 * again, skipping the empty pieces left by separators and wiped patterns.
 */
#include "windows/name_match.h"

#include "platform/dos_fs.h"

namespace crv::windows {
namespace {

constexpr size_t kBaseLen = 8;
constexpr size_t kExtLen = 3;
constexpr char kListEnd = static_cast<char>(0xFF);

}  // namespace

bool name_matches(std::string_view spec, std::string_view name) {
  const auto s = platform::parse_fcb_name(spec);
  const auto n = platform::parse_fcb_name(name);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '?' && s[i] != n[i]) return false;
  }
  return true;
}

// Only the first dot counts: "A.B.CD" fails because "B.CD" is four characters long.
bool fits_8_3(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= kBaseLen;
  return dot <= kBaseLen && name.size() - dot - 1 <= kExtLen;
}

// "*.C,LONGFILENAME.C A.B" keeps its length, but the middle pattern becomes zeros, so
// spec_list_items yields "*.C" and "A.B".
std::string build_spec_list(std::string_view text) {
  std::string list(text);
  for (char& c : list) {
    if (c == ' ' || c == ',') c = '\0';
  }
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    if (!fits_8_3(std::string_view(list).substr(start, end - start)))
      for (size_t i = start; i < end; ++i) list[i] = '\0';
    start = end + 1;
  }
  list.push_back(kListEnd);
  return list;
}

std::vector<std::string> spec_list_items(std::string_view list) {
  std::vector<std::string> items;
  std::string cur;
  for (char c : list) {
    if (c == kListEnd) break;
    if (c == '\0') {
      if (!cur.empty()) items.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) items.push_back(cur);
  return items;
}

}  // namespace crv::windows
