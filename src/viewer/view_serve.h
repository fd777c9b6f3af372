#pragma once
// The other computer's side of CMD_VIEW: answer a request for one window of a
// file of the directory its left window shows. The link dispatches the
// received command block here and supplies the sends.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_fs.h"
#include "viewer/view_request.h"

namespace crv::viewer {

// The sends the answer needs, supplied by the link.
class ViewAnswerChannel {
 public:
  virtual ~ViewAnswerChannel() = default;
  // The refusal: the block as it stands, through the normal command send.
  virtual void send_command(ConstViewBlock block) = 0;
  // The answer block as it stands, repeated until it goes through (or the
  // link gives up).
  virtual void send_command_block(ConstViewBlock block) = 0;
  // The bytes read, as one data block, repeated the same way.
  virtual void send_data(std::span<const uint8_t> data) = 0;
};

// A name the other computer may ask for: a plain file name of the current
// directory, without drive, directory, wildcards or "." / "..".
bool is_plain_view_name(std::string_view name);

// Reads the request from `block`, opens the file for reading, seeks to the
// offset, reads up to 65,535 bytes into `transfer_buffer`, closes the file,
// writes the answer into `block` and sends it and the data block. A file that
// cannot be opened (or a name that is not a plain file name) is refused.
void serve_view_request(platform::DosFs& fs, ViewBlock block, std::span<uint8_t> transfer_buffer,
                        ViewAnswerChannel& channel);

}  // namespace crv::viewer
