#pragma once
// The sender's filters: the include and exclude name patterns (nine
// 11-character slots each, "?" for any character, an all-zero slot matching
// nothing) and the copy date with its comparison operator.

#include <array>
#include <cstdint>
#include <string_view>

#include "records/settings_record.h"

namespace crv::commands {

inline constexpr size_t kPatternSlots = 9;
inline constexpr size_t kPatternSize = 11;
using Pattern = std::array<char, kPatternSize>;

struct PatternTable {
  std::array<Pattern, kPatternSlots> slots{};  // all zero: empty

  void clear() { slots = {}; }
  // Every position "?": every name matches.
  void fill_any();
  // The words of a Wildcopy spec, split at blanks and commas; words that are
  // not 8.3 names are dropped, words past the ninth are not used.
  void fill_from_spec(std::string_view spec);
  bool matches(const Pattern& fcb_name) const;
};

// Copy keeps every name; Wildcopy builds both tables from its two specs.
struct NameFilter {
  PatternTable include;
  PatternTable exclude;

  void set_copy_all() {
    include.fill_any();
    exclude.clear();
  }
  void set_from_specs(std::string_view include_spec, std::string_view exclude_spec) {
    include.clear();
    exclude.clear();
    include.fill_from_spec(include_spec);
    exclude.fill_from_spec(exclude_spec);
  }
  // The name ("README.TXT") in its control-block form matches an include
  // slot and no exclude slot.
  bool passes(std::string_view name) const;
};

// A date text "MM-DD-YY" as a DOS packed date: years 80-99 are 1980-1999,
// 00-79 are 2000-2079.
uint16_t packed_date_of(std::string_view date_text);

enum DateOperator : uint8_t {
  kDateEqual = 0,
  kDateLater = 1,
  kDateEarlier = 2,
  kDateNotEarlier = 3,
  kDateNotLater = 4,
  kDateDifferent = 5,
};

// Whether a file dated `file_date` passes the date filter of the settings;
// `today` is today's date text. Time of day is not compared.
bool date_filter_passes(const records::SettingsRecord& s, std::string_view today,
                        uint16_t file_date);

}  // namespace crv::commands
