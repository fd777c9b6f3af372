#pragma once
// Puts the working copy into effect: the link, the port, the right window,
// the report file and the listings, in that order. Run when the Options
// screen is left with Quit, and by the batch runner when it chains batches.

#include "options/options_host.h"
#include "records/settings_state.h"

namespace crv::options {

void apply_options(records::SettingsState& state, OptionsHost& host);

}  // namespace crv::options
