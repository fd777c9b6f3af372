#pragma once
// The fixed parts of the Options screen: titles, frame lines, the four group
// headings written over the frame, and the Example box.

#include <cstdint>

#include "ui/console.h"

namespace crv::options {

struct ScreenText {
  uint8_t row;
  uint8_t col;
  const char* text;
};

inline constexpr ScreenText kOptionsTitles[] = {
    {0, 33, "O P T I O N S"},
    {1, 36, "Corvane"},
};

// Drawn in this order, so the dividers join the frame and each other.
inline constexpr ui::Rect kOptionsLines[] = {
    {2, 0, 22, 79},    // the frame
    {2, 39, 22, 39},   // between the two columns of fields
    {9, 39, 9, 79},    // above Directory Options
    {16, 39, 16, 79},  // above Color Display
};

inline constexpr ScreenText kOptionsHeadings[] = {
    {2, 13, " Copy Options "},
    {2, 47, " Communications Parameters "},
    {9, 51, " Directory Options "},
    {16, 51, " Color Display "},
};

// The proposed colours: three lines at a left margin of 62.
inline constexpr int kExampleRow = 18;
inline constexpr int kExampleCol = 62;
inline constexpr const char* kExampleText = "         \r\n ^{E^}xample \r\n         ";

// Where the two text editors' characters start on the screen.
inline constexpr int kDateTextRow = 21;
inline constexpr int kDateTextCol = 29;
inline constexpr int kAddressTextRow = 5;
inline constexpr int kAddressTextCol = 71;

// The values that start the editors: Copy Date's date, Port's address.
inline constexpr uint8_t kCopyDateGivenValue = 2;
inline constexpr uint8_t kPortAddressValue = 4;

inline constexpr const char* kSaveQuestion = "Ok to save settings? (Y/N) N\b";
inline constexpr const char* kRestoreQuestion = "Ok to restore default Options settings? (Y/N) N\b";

}  // namespace crv::options
