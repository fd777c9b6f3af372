/*
 * Copies the cursor entry's name, kind and size out of the window model into a ViewTarget that the
 * viewer can use on its own.
 */
#include "viewer/view_target.h"

#include "windows/dir_entry.h"

namespace crv::viewer {

ViewTarget view_target(windows::WindowModel& model, bool right_window_local) {
  model.load_window_state();
  const windows::Half half = model.current_half();
  ViewTarget target;
  target.remote = model.right_current && !right_window_local;
  target.window_path = std::string(model.header(half).path());
  // Name and size keep their defaults here, so a caller has to test listing_unreadable first.
  if (model.listing.empty(half)) {
    target.listing_unreadable = true;
    return target;
  }
  const auto record = model.cursor_record();
  const windows::DirEntry entry = windows::decode_dir_entry(record);
  target.name = std::string(windows::record_name(record));
  target.is_directory = windows::record_is_directory(record);
  target.listing_size = entry.size;
  return target;
}

}  // namespace crv::viewer
