#pragma once
// The live settings, the Options screen's working copy and the live
// port_address, with their persistence in the program file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"
#include "platform/process.h"
#include "records/program_file.h"
#include "records/settings_record.h"

namespace crv::records {

inline constexpr std::string_view kProgramFileName = "CRV.EXE";
inline constexpr std::string_view kSettingsSavedMessage = "Your Options settings were saved...";
inline constexpr std::string_view kSettingsNotSavedMessage =
    "Cannot find CRV.EXE.  Your Options settings were not saved.";

// Positions of the two separators in copy_date and today's date text.
inline constexpr size_t kDateSeparator1 = 2;
inline constexpr size_t kDateSeparator2 = 5;

using DateText = std::array<char, kCopyDateSize>;

struct SettingsState {
  SettingsRecord live = initial_settings();
  SettingsRecord working = initial_settings();
  // The port driver reads this one; Save stores it after the working copy.
  PortAddress port_address = kFactoryPortAddress;
  // Today's date as month, separator, day, separator, year and a NUL.
  DateText today_date_text{'0', '1', '-', '0', '1', '-', '8', '0', '\0'};
};

// Start-up: the record and port_address as the program file carries them.
void load_settings_block(SettingsState& state, const SettingsBlock& block);

// Start-up adjustments of the live record, in this order: the monochrome
// colours, the system's date separator into copy_date and today's date text,
// and the switch L.
void apply_startup_adjustments(SettingsState& state, bool monochrome,
                               const platform::CountryInfo& country, uint8_t dos_major_version,
                               bool switch_local);

// The date separator a DOS of this version reports: the country's from DOS 3
// on, else one fixed by the date order.
char system_date_separator(const platform::CountryInfo& country, uint8_t dos_major_version);

// Writes the digits of today's date, keeping the separators.
void set_today_date_text(SettingsState& state, unsigned month, unsigned day, unsigned year);

struct ProgramFileLocation {
  std::string path;     // the directory, ending in a backslash; append a file name
  size_t name_pos = 0;  // where the file name goes (path.size())
  bool found = false;
};

// Finds the directory of CRV.EXE: the program's own path from the
// environment block when its name is CRV.EXE (DOS 3 and later), else the
// start-up directory and each PATH element in turn, else (not found) the
// root of the start-up drive. `startup_directory` is "C:\\" or "C:\\WORK".
ProgramFileLocation locate_program_file(const platform::Process& process, platform::DosFs& fs,
                                        std::string_view startup_directory);

// Writes the working copy and the live port_address into the settings block
// of CRV.EXE in place: exactly 34 bytes, the file's length and every other
// byte unchanged. True on success; the caller shows kSettingsSavedMessage or
// kSettingsNotSavedMessage.
bool save_settings(const SettingsState& state, const platform::Process& process,
                   platform::DosFs& fs, std::string_view startup_directory);

// The factory settings into the working copy, "03F8" into the live
// port_address. The caller reloads its form from the working copy.
void restore_factory_settings(SettingsState& state);

}  // namespace crv::records
