#include "windows/name_match.h"

namespace crv::windows {
namespace {

constexpr size_t kBaseLen = 8;
constexpr size_t kExtLen = 3;
constexpr char kListEnd = static_cast<char>(0xFF);

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void fill_part(MatchField& f, size_t at, size_t len, std::string_view part) {
  for (size_t i = 0; i < len && i < part.size(); ++i) {
    if (part[i] == '*') {
      for (size_t k = i; k < len; ++k) f[at + k] = '?';
      return;
    }
    f[at + i] = upper(part[i]);
  }
}

}  // namespace

MatchField match_field(std::string_view name) {
  MatchField f;
  f.fill(' ');
  const size_t dot = name.find('.');
  fill_part(f, 0, kBaseLen, name.substr(0, dot));
  if (dot != std::string_view::npos) fill_part(f, kBaseLen, kExtLen, name.substr(dot + 1));
  return f;
}

bool name_matches(std::string_view spec, std::string_view name) {
  const MatchField s = match_field(spec);
  const MatchField n = match_field(name);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '?' && s[i] != n[i]) return false;
  }
  return true;
}

bool fits_8_3(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= kBaseLen;
  return dot <= kBaseLen && name.size() - dot - 1 <= kExtLen;
}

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
