#include "platform/dos_path.h"

namespace crv::platform {
namespace {

constexpr size_t kNameChars = 8;
constexpr size_t kExtChars = 3;
constexpr std::string_view kRefusedNameChars = "\"*+,./:;<=>?[\\]|";
// Longest path text looked at at all; the resolved path is held to kMaxDosPath.
constexpr size_t kMaxPathText = 128;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Fills one part (name or extension) of an FCB form from `text`; false when
// the text holds something DOS refuses.
bool fill_part(std::string_view text, bool wildcards, char* out, size_t width) {
  size_t at = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (wildcards && c == '*') {
      while (at < width) out[at++] = '?';
      // DOS skips what follows the star inside the part, but it must still be
      // a name: "A*B" is accepted, "A*\"" is not.
      for (size_t j = i + 1; j < text.size(); ++j)
        if (text[j] != '?' && text[j] != '*' && !is_dos_name_char(static_cast<uint8_t>(text[j])))
          return false;
      return true;
    }
    if (!(wildcards && c == '?') && !is_dos_name_char(static_cast<uint8_t>(c))) return false;
    if (at < width) out[at++] = dos_upper(c);
  }
  return true;
}

// The characters that end a name or an extension in the FCB parse.
bool ends_fcb_part(char c) {
  return static_cast<uint8_t>(c) <= 0x20 ||
         std::string_view(".\"/\\[]:|<>+=;,").find(c) != std::string_view::npos;
}

size_t parse_fcb_part(std::string_view text, size_t at, char* out, size_t width) {
  size_t filled = 0;
  while (at < text.size() && !ends_fcb_part(text[at])) {
    char c = text[at++];
    if (c == '*') {
      while (filled < width) out[filled++] = '?';
    } else if (filled < width) {
      out[filled++] = dos_upper(c);
    }
  }
  return at;
}

}  // namespace

bool is_dos_name_char(uint8_t c) {
  if (c <= 0x20 || c == 0x7F) return false;
  return kRefusedNameChars.find(static_cast<char>(c)) == std::string_view::npos;
}

char dos_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char dos_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<FcbName> component_to_fcb(std::string_view component, bool wildcards) {
  FcbName fcb;
  fcb.fill(' ');
  size_t dot = component.find('.');
  std::string_view name = component.substr(0, dot);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
  if (name.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  if (!fill_part(name, wildcards, fcb.data(), kNameChars)) return std::nullopt;
  if (!fill_part(ext, wildcards, fcb.data() + kNameChars, kExtChars)) return std::nullopt;
  return fcb;
}

FcbName dot_entry_fcb(bool parent) {
  FcbName fcb;
  fcb.fill(' ');
  fcb[0] = '.';
  if (parent) fcb[1] = '.';
  return fcb;
}

std::string fcb_to_name(const FcbName& fcb) {
  std::string s;
  for (size_t i = 0; i < kNameChars && fcb[i] != ' '; ++i) s.push_back(fcb[i]);
  if (fcb[kNameChars] != ' ') {
    s.push_back('.');
    for (size_t i = kNameChars; i < kNameChars + kExtChars && fcb[i] != ' '; ++i)
      s.push_back(fcb[i]);
  }
  return s;
}

bool fcb_matches(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

std::array<char, 11> parse_fcb_name(std::string_view name) {
  FcbName fcb;
  fcb.fill(' ');
  size_t at = 0;
  while (at < name.size() && (name[at] == ' ' || name[at] == '\t')) ++at;
  if (at + 1 < name.size() && name[at + 1] == ':') {
    char letter = dos_upper(name[at]);
    if (letter >= 'A' && letter <= 'Z') at += 2;  // the drive is not part of the name
  }
  at = parse_fcb_part(name, at, fcb.data(), kNameChars);
  if (at < name.size() && name[at] == '.')
    parse_fcb_part(name, at + 1, fcb.data() + kNameChars, kExtChars);
  return fcb;
}

std::string format_dos_path(const DosPath& path) {
  std::string s;
  s.push_back(static_cast<char>('A' + path.drive));
  s += ":\\";
  for (size_t i = 0; i < path.parts.size(); ++i) {
    if (i) s.push_back('\\');
    s += path.parts[i];
  }
  if (path.pattern) {
    if (!path.parts.empty()) s.push_back('\\');
    s += fcb_to_name(*path.pattern);
  }
  return s;
}

std::optional<DosPath> resolve_dos_path(std::string_view path, PathUse use, uint8_t current_drive,
                                        const CurrentDirLookup& current_dir_of, DosError& error) {
  error = DosError::kPathNotFound;
  if (path.size() > kMaxPathText) return std::nullopt;
  DosPath out;
  out.drive = current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = dos_upper(path[0]);
    if (letter < 'A' || letter > 'Z') {
      error = DosError::kInvalidDrive;
      return std::nullopt;
    }
    out.drive = static_cast<uint8_t>(letter - 'A');
    path.remove_prefix(2);
  }
  const std::vector<std::string>* current = current_dir_of(out.drive);
  if (!current) {
    error = DosError::kInvalidDrive;
    return std::nullopt;
  }
  if (!path.empty() && is_separator(path.front())) {
    path.remove_prefix(1);
  } else {
    out.parts = *current;
  }

  // Split into components; an empty component (a doubled separator) is
  // malformed, except one trailing separator for a directory or a pattern.
  std::vector<std::string_view> comps;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    comps.push_back(path.substr(start, end - start));
    if (end == path.size()) break;
    start = end + 1;
  }
  if (comps.size() == 1 && comps[0].empty()) comps.clear();  // nothing after the drive/root
  bool trailing = !comps.empty() && comps.back().empty();
  if (trailing) {
    if (use == PathUse::kFile) return std::nullopt;
    if (use == PathUse::kDirectory) comps.pop_back();
  }

  for (size_t i = 0; i < comps.size(); ++i) {
    std::string_view c = comps[i];
    bool last = i + 1 == comps.size();
    if (use == PathUse::kPattern && last) {
      if (c.empty()) {
        FcbName none;
        none.fill(' ');
        out.pattern = none;  // matches no name
      } else if (c == "." || c == "..") {
        out.pattern = dot_entry_fcb(c == "..");
      } else {
        out.pattern = component_to_fcb(c, true);
        if (!out.pattern) return std::nullopt;
      }
      break;
    }
    if (c.empty()) return std::nullopt;
    if (c == ".") continue;
    if (c == "..") {
      if (out.parts.empty()) return std::nullopt;  // never above the root
      out.parts.pop_back();
      continue;
    }
    auto fcb = component_to_fcb(c, false);
    if (!fcb) return std::nullopt;
    out.parts.push_back(fcb_to_name(*fcb));
  }
  if (use == PathUse::kPattern && !out.pattern) {
    // "C:" alone searches the current directory for nothing in particular.
    FcbName none;
    none.fill(' ');
    out.pattern = none;
  }
  // A search is held to the length of the directory it looks in: the
  // pattern names no path of its own, so a directory at the limit can
  // still be listed.
  DosPath held = out;
  if (use == PathUse::kPattern) held.pattern.reset();
  if (format_dos_path(held).size() > kMaxDosPath) return std::nullopt;
  error = DosError::kNone;
  return out;
}

}  // namespace crv::platform
