/*
 * Maps the names of one host directory to unique 8.3 names, and converts single names between the
 * two worlds. The mapping takes two passes over the sorted names: those that are already valid 8.3
 * names claim theirs, then each one left over is cut into a base and an extension and given a
 * numbered alias. Both passes share one set of taken names, which is what keeps the results
 * unique. Code page 437 is the working form, so one byte is one character when lengths are
 * checked.
 */
#include "platform/short_names.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/host_directory.h"

namespace crv::platform {
namespace {

constexpr size_t kNameChars = 8;
constexpr size_t kExtChars = 3;

bool valid_part(std::string_view part, size_t width) {
  if (part.empty() || part.size() > width) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return is_dos_name_char(static_cast<uint8_t>(c)); });
}

// The host name in code page 437, one byte per character; characters without
// a code (and broken UTF-8) become "_".
std::string to_cp437_lossy(std::string_view utf8) {
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    auto lead = static_cast<uint8_t>(utf8[at]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte
    // counts as one, so the loop always moves on.
    size_t len = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 1;
    // A sequence cut off by the end of the name is taken one byte at a time, which keeps `at`
    // within the string.
    if (at + len > utf8.size()) len = 1;
    auto code = utf8_to_cp437(utf8.substr(at, len));
    out.push_back(code && code->size() == 1 ? (*code)[0] : '_');
    at += len;
  }
  return out;
}

// One character of an alias: upper case, "_" for what DOS refuses.
char alias_char(char c) {
  c = dos_upper(c);
  return is_dos_name_char(static_cast<uint8_t>(c)) ? c : '_';
}

struct AliasParts {
  std::string base;
  std::string ext;
};

// Base and extension an alias is built from: blanks and leading dots go, the
// extension is what follows the last dot.
AliasParts alias_parts(std::string_view host_name) {
  // ".my.long file.html" loses its leading dot, splits at the last one and drops the inner dot and
  // the blank: base "MYLONGFILE", extension "HTM".
  std::string name = to_cp437_lossy(host_name);
  size_t first = name.find_first_not_of('.');
  name = first == std::string::npos ? std::string{} : name.substr(first);
  size_t dot = name.rfind('.');
  AliasParts parts;
  // Without a dot, `dot` is npos and min() makes the whole name the base.
  for (size_t i = 0; i < std::min(dot, name.size()); ++i)
    if (name[i] != ' ' && name[i] != '.') parts.base.push_back(alias_char(name[i]));
  if (dot != std::string::npos)
    for (size_t i = dot + 1; i < name.size() && parts.ext.size() < kExtChars; ++i)
      if (name[i] != ' ') parts.ext.push_back(alias_char(name[i]));
  // A name of nothing but dots and blanks still needs a character before the "~".
  if (parts.base.empty()) parts.base = "_";
  return parts;
}

std::string make_alias(const AliasParts& parts, unsigned number) {
  std::string tail = "~" + std::to_string(number);
  // The base gives way as the number grows: "MYLONGFILE" becomes "MYLONG~1", then "MYLON~10". Up
  // to seven digits, the tail fits in the eight characters.
  std::string alias = parts.base.substr(0, kNameChars - tail.size()) + tail;
  if (!parts.ext.empty()) alias += "." + parts.ext;
  return alias;
}

}  // namespace

std::optional<std::string> plain_short_name(std::string_view host_name) {
  auto cp = utf8_to_cp437(host_name);
  if (!cp) return std::nullopt;
  std::string name = *cp;
  size_t dot = name.find('.');
  std::string_view view(name);
  // ".profile" fails here because its base is empty, and a trailing dot fails below because its
  // extension is; both then get an alias.
  if (!valid_part(view.substr(0, dot), kNameChars)) return std::nullopt;
  if (dot != std::string::npos && !valid_part(view.substr(dot + 1), kExtChars)) return std::nullopt;
  for (char& c : name) c = dos_upper(c);
  return name;
}

std::vector<ShortName> assign_short_names(std::vector<std::string> host_names,
                                          unsigned max_alias_number) {
  // Sorting makes the outcome independent of the order in which the directory was read.
  std::sort(host_names.begin(), host_names.end());
  host_names.erase(std::unique(host_names.begin(), host_names.end()), host_names.end());

  std::vector<std::optional<std::string>> dos(host_names.size());
  std::unordered_set<std::string> taken;
  for (size_t i = 0; i < host_names.size(); ++i) {
    auto plain = plain_short_name(host_names[i]);
    // When the insert fails, an earlier name differing only in case holds this one, and dos[i]
    // stays empty for the alias pass.
    if (plain && taken.insert(*plain).second) dos[i] = std::move(*plain);
  }
  // Next number to try per alias stem: names that share the first six
  // characters of their base and their extension try the same aliases, so a
  // directory of many similar names is named in one pass.
  std::map<std::pair<std::string, std::string>, unsigned> next_number;
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (dos[i]) continue;
    AliasParts parts = alias_parts(host_names[i]);
    // A reference into the map, so the count carries over to the next name with the same stem.
    // Once it passes the limit, later names of that stem get no alias either.
    unsigned& n =
        next_number.try_emplace({parts.base.substr(0, kNameChars - 2), parts.ext}, 1).first->second;
    for (; n <= max_alias_number; ++n) {
      std::string alias = make_alias(parts, n);
      if (taken.insert(alias).second) {
        dos[i] = std::move(alias);
        // The break skips the loop's own increment, so the number just used is stepped over here.
        ++n;
        break;
      }
    }
  }

  std::vector<ShortName> out;
  out.reserve(host_names.size());
  for (size_t i = 0; i < host_names.size(); ++i)
    if (dos[i]) out.push_back({std::move(host_names[i]), std::move(*dos[i])});
  return out;
}

std::string host_name_for_new(std::string_view dos_name) {
  std::string lower(dos_name);
  // Case is changed while each character is still one byte, before the conversion to UTF-8.
  for (char& c : lower) c = dos_lower(c);
  return cp437_to_utf8(lower);
}

bool is_safe_host_name(std::string_view host_name) {
  if (host_name.empty() || host_name.size() > kMaxHostName) return false;
  if (host_name == "." || host_name == "..") return false;
  if (host_name.find('/') != std::string_view::npos) return false;
  if (host_name.find('\0') != std::string_view::npos) return false;
  return !is_temp_file_name(host_name);
}

std::string host_name_display(std::string_view host_name) {
  std::string out = to_cp437_lossy(host_name);
  // The cast matters where char is signed: codes from 0x80 up would be negative and be replaced as
  // control codes.
  for (char& c : out)
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '_';
  return out;
}

}  // namespace crv::platform
