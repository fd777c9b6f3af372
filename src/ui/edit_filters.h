#pragma once
// The line editor's character filters and its key table, as data.

#include <array>
#include <cstdint>
#include <string_view>

namespace crv::ui {

enum class EditFilter : uint8_t { kWildcardList, kBaseName, kPath, kFileName, kNone };

// The characters each filter refuses; every other character from 0x20 up is
// accepted. A wildcard list takes commas: its words are split at blanks and
// commas alike.
inline constexpr std::string_view kWildcardListRefused = "^+=|[]:;\"<>/\\";
inline constexpr std::string_view kBaseNameRefused = ".^*+=|\\[]:;\"<>?/, ";
inline constexpr std::string_view kPathRefused = "^*+=|[];\"<>?/, ";
inline constexpr std::string_view kFileNameRefused = "^*+=|\\[]:;\"<>?/, ";

constexpr std::string_view refused_characters(EditFilter filter) {
  switch (filter) {
    case EditFilter::kWildcardList:
      return kWildcardListRefused;
    case EditFilter::kBaseName:
      return kBaseNameRefused;
    case EditFilter::kPath:
      return kPathRefused;
    case EditFilter::kFileName:
      return kFileNameRefused;
    case EditFilter::kNone:
      break;
  }
  return {};
}

constexpr bool filter_refuses(EditFilter filter, uint8_t ch) {
  return refused_characters(filter).find(static_cast<char>(ch)) != std::string_view::npos;
}

enum class EditAction : uint8_t {
  kHome,
  kEnd,
  kLeft,
  kRight,
  kBackspace,
  kDelete,
  kToggleInsert,
  kClearAll,
  kDeleteToEnd,
};

// A key acts when its control character (for a key with a character) or its
// scan code (for an extended key) matches; 0 means it has none.
struct EditKey {
  uint8_t control_char;
  uint8_t scan;
  EditAction action;
};

inline constexpr std::array<EditKey, 9> kEditKeys{{
    {.control_char = 0x01, .scan = 0x47, .action = EditAction::kHome},
    {.control_char = 0x06, .scan = 0x4F, .action = EditAction::kEnd},
    {.control_char = 0x13, .scan = 0x4B, .action = EditAction::kLeft},
    {.control_char = 0x04, .scan = 0x4D, .action = EditAction::kRight},
    {.control_char = 0x08, .scan = 0, .action = EditAction::kBackspace},
    {.control_char = 0x07, .scan = 0x53, .action = EditAction::kDelete},
    {.control_char = 0x16, .scan = 0x52, .action = EditAction::kToggleInsert},
    {.control_char = 0x19, .scan = 0, .action = EditAction::kClearAll},
    {.control_char = 0x14, .scan = 0, .action = EditAction::kDeleteToEnd},
}};

// The action of a key that is not a typed character, if the table has one.
// `ch` is 0 for an extended key.
constexpr const EditKey* find_edit_key(uint8_t ch, uint8_t scan) {
  for (const EditKey& k : kEditKeys) {
    if (ch != 0 ? (k.control_char == ch) : (k.scan != 0 && k.scan == scan)) return &k;
  }
  return nullptr;
}

}  // namespace crv::ui
