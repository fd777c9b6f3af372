#include "commands/copy_filters.h"

#include "platform/dos_fs.h"

namespace crv::commands {
namespace {

// A name part of at most 8 characters and every part after a "." at most 3.
bool word_is_8_3(std::string_view word) {
  size_t start = 0;
  bool first = true;
  for (;;) {
    const size_t dot = word.find('.', start);
    const size_t len = (dot == std::string_view::npos ? word.size() : dot) - start;
    // Only the first part may have 8 characters: README.TXT passes with 6 and 3, README.TEXT fails
    // on its 4. Empty parts pass.
    if (len > (first ? 8u : 3u)) return false;
    if (dot == std::string_view::npos) return true;
    first = false;
    start = dot + 1;
  }
}

unsigned two_digits(std::string_view text, size_t at) {
  auto digit = [&](size_t i) -> unsigned {
    // A position past the end counts as 0, as does a character that is no digit, so a short text
    // still gives a number.
    const char c = i < text.size() ? text[i] : '0';
    return c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 0u;
  };
  return digit(at) * 10 + digit(at + 1);
}

}  // namespace

void PatternTable::fill_any() {
  for (Pattern& p : slots) p.fill('?');
}

void PatternTable::fill_from_spec(std::string_view spec) {
  size_t slot = 0;
  size_t at = 0;
  while (at < spec.size() && slot < kPatternSlots) {
    while (at < spec.size() && (spec[at] == ' ' || spec[at] == ',')) ++at;
    size_t end = at;
    while (end < spec.size() && spec[end] != ' ' && spec[end] != ',') ++end;
    const std::string_view word = spec.substr(at, end - at);
    at = end;
    // Trailing separators leave an empty word here. A dropped word takes no slot, so the filled
    // slots have no gaps.
    if (word.empty() || !word_is_8_3(word)) continue;
    slots[slot++] = platform::parse_fcb_name(word);
  }
}

bool PatternTable::matches(const Pattern& fcb_name) const {
  for (const Pattern& p : slots) {
    bool all = true;
    for (size_t i = 0; i < kPatternSize && all; ++i) all = p[i] == '?' || p[i] == fcb_name[i];
    if (all) return true;
  }
  return false;
}

bool NameFilter::passes(std::string_view name) const {
  const Pattern fcb = platform::parse_fcb_name(name);
  return include.matches(fcb) && !exclude.matches(fcb);
}

uint16_t packed_date_of(std::string_view date_text) {
  const unsigned month = two_digits(date_text, 0);
  const unsigned day = two_digits(date_text, 3);
  const unsigned yy = two_digits(date_text, 6);
  const unsigned year_offset = yy >= 80 ? yy - 80 : yy + 20;
  // 03-15-95 has year offset 15 and gives 15 + 96 + 7680 = 7791; for 03-15-05 the offset is 25.
  return static_cast<uint16_t>(day + 32 * month + 512 * year_offset);
}

bool date_filter_passes(const records::SettingsRecord& s, std::string_view today,
                        uint16_t file_date) {
  if (s.date_mode == records::kDateNone) return true;
  const uint16_t wanted =
      s.date_mode == records::kDateToday
          ? packed_date_of(today)
          : packed_date_of(std::string_view(s.copy_date.data(), s.copy_date.size()));
  switch (s.date_operator) {
    case kDateEqual:
      return file_date == wanted;
    case kDateLater:
      return file_date > wanted;
    case kDateEarlier:
      return file_date < wanted;
    case kDateNotEarlier:
      return file_date >= wanted;
    case kDateNotLater:
      return file_date <= wanted;
    case kDateDifferent:
      return file_date != wanted;
    default:
      return true;
  }
}

}  // namespace crv::commands
