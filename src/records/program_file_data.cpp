// The marker and the settings block inside this executable. Kept in a file
// of its own so that no other code sees the bytes and folds them into its
// instructions: the marker must occur exactly once in the whole file.

#include "records/program_file_data.h"

namespace crv::records {

[[gnu::used]] extern const unsigned char crv_settings_area[kSettingsAreaSize] = {
    // Marker.
    'C', 'R', 'V', '-', 's', 'e', 't', 't', 'i', 'n', 'g', 's', 0x1B, 0xC7, 0x5E, 0x93,
    // SettingsRecord, Initial values.
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, '0', '1', '-', '3', '1', '-', '8', '0', 0x00, 0x00, 0xFF, 0xFF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x08, 0x07, 0x09, 0x03, 0x00,
    // port_address.
    '0', '3', 'F', '8'};

}  // namespace crv::records
