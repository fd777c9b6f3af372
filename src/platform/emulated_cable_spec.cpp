/*
 * Turns the text form of a cable end into a CableSpec and back. Parsing cuts the text after the
 * prefix at commas: the first piece holds name and end, and the others go one by one through
 * parse_option, which writes into the spec's options, so a later option overrides an earlier one
 * of the same key. The first piece that does not parse ends the work with a message in `error`.
 * Formatting leaves out settings that have their default value.
 */
#include "platform/emulated_cable_spec.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace crv::platform {
namespace {

bool valid_name_chars(std::string_view name) {
  if (name.empty() || name.size() > kMaxCableName) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Gives at least one part, which is why the caller may use the first one unchecked: "" yields one
// empty part and "a,,b" yields "a", "" and "b". The parts are views into `text` and live no longer
// than it does.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// The whole text must be digits: "12x" stops before the end, and a sign, a space or a value beyond
// 64 bits is refused as well.
bool parse_u64(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// Read through 64 bits so that 4294967296 is seen as too large instead of wrapping to 0.
bool parse_u32(std::string_view text, uint32_t& out) {
  uint64_t v = 0;
  if (!parse_u64(text, v) || v > UINT32_MAX) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// A probability in [0, 1]; strtod because from_chars for double is not
// everywhere yet.
bool parse_chance(std::string_view text, double& out) {
  if (text.empty() || text.size() > 40) return false;
  std::string copy(text);
  char* end = nullptr;
  double v = std::strtod(copy.c_str(), &end);
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too.
  if (end != copy.c_str() + copy.size() || !(v >= 0.0 && v <= 1.0)) return false;
  out = v;
  return true;
}

bool parse_option(std::string_view opt, CableOptions& o, std::string& error) {
  size_t eq = opt.find('=');
  std::string_view key = opt.substr(0, eq);
  std::string_view value = eq == std::string_view::npos ? std::string_view() : opt.substr(eq + 1);
  // Kept apart from `value`, which is empty both for "paced" and for "paced="; the second form is
  // an error.
  bool has_value = eq != std::string_view::npos;
  // Returns false so that it can end a return expression after `||`.
  auto bad = [&] {
    error = "bad cable option \"" + std::string(opt) + "\"";
    return false;
  };
  if (key == "paced" || key == "unpaced") {
    if (has_value) return bad();
    o.paced = key == "paced";
    return true;
  }
  if (!has_value) return bad();
  if (key == "seed") return parse_u64(value, o.seed) || bad();
  if (key == "drop") return parse_chance(value, o.drop) || bad();
  if (key == "flip") return parse_chance(value, o.flip) || bad();
  if (key == "cut" || key == "cutat") {
    size_t colon = value.find(':');
    if (colon == std::string_view::npos) return bad();
    uint32_t ms = 0;
    if (!parse_u32(value.substr(colon + 1), ms)) return bad();
    if (key == "cut") {
      if (!parse_chance(value.substr(0, colon), o.cut_chance)) return bad();
      o.cut_ms = ms;
    } else {
      // Bytes are counted from 1 and 0 stands for no cut, so an explicit 0 is refused.
      if (!parse_u64(value.substr(0, colon), o.cut_at) || o.cut_at == 0) return bad();
      o.cut_at_ms = ms;
    }
    return true;
  }
  return bad();
}

}  // namespace

bool is_valid_cable_name(std::string_view name) { return valid_name_chars(name); }

bool is_cable_spec(std::string_view text) { return text.starts_with(kCablePrefix); }

std::optional<CableSpec> parse_cable_spec(std::string_view text, std::string& error) {
  if (!is_cable_spec(text)) {
    error = "a cable end starts with \"cable:\"";
    return std::nullopt;
  }
  // For "cable:lab:B,seed=7" this gives "lab:B" and "seed=7"; the first piece is then cut at its
  // colon into name and end.
  std::vector<std::string_view> opts = split(text.substr(kCablePrefix.size()), ',');
  std::vector<std::string_view> head = split(opts[0], ':');
  if (head.size() != 2) {
    error = "a cable end reads cable:NAME:A or cable:NAME:B";
    return std::nullopt;
  }
  CableSpec spec;
  if (!is_valid_cable_name(head[0])) {
    error = "a cable name has 1 to 32 letters, digits, '-' or '_'";
    return std::nullopt;
  }
  spec.name = std::string(head[0]);
  if (head[1] == "A" || head[1] == "a") {
    spec.end = CableEnd::kA;
  } else if (head[1] == "B" || head[1] == "b") {
    spec.end = CableEnd::kB;
  } else {
    error = "the cable end is A or B";
    return std::nullopt;
  }
  for (size_t i = 1; i < opts.size(); ++i) {
    if (!parse_option(opts[i], spec.options, error)) return std::nullopt;
  }
  return spec;
}

std::string format_cable_spec(const CableSpec& spec) {
  std::ostringstream out;
  const CableOptions& o = spec.options;
  out << kCablePrefix << spec.name << ':' << (spec.end == CableEnd::kA ? 'A' : 'B');
  if (!o.paced) out << ",unpaced";
  if (o.seed != 1) out << ",seed=" << o.seed;
  // 17 significant digits are enough for a double to be read back as exactly the same value.
  out.precision(17);
  if (o.drop > 0) out << ",drop=" << o.drop;
  if (o.flip > 0) out << ",flip=" << o.flip;
  if (o.cut_chance > 0) out << ",cut=" << o.cut_chance << ':' << o.cut_ms;
  if (o.cut_at > 0) out << ",cutat=" << o.cut_at << ':' << o.cut_at_ms;
  return out.str();
}

}  // namespace crv::platform
