/*
 * Turns one received request block into an answer written over that same block, followed by the
 * file's bytes when it could be opened.
 */
#include "viewer/view_serve.h"

#include <algorithm>

#include "viewer/view_source.h"

namespace crv::viewer {

bool is_plain_view_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(":\\/*?") == std::string_view::npos;
}

void serve_view_request(platform::DosFs& fs, ViewBlock block, std::span<uint8_t> transfer_buffer,
                        ViewAnswerChannel& channel) {
  const auto request = decode_view_request(block);
  std::optional<platform::FileHandle> handle;
  if (request && is_plain_view_name(request->name))
    handle = fs.open(request->name, platform::OpenMode::kRead);
  // A request that does not decode, a name that is not plain and a failed open all leave the
  // handle empty, so one refusal covers the three.
  if (!handle) {
    encode_view_answer(block, {.opened = false});
    channel.send_command(block);
    return;
  }
  size_t count = 0;
  // A failed seek or read leaves count at 0 while the answer still says opened, which reads as the
  // end of the file.
  if (fs.seek(*handle, request->offset, platform::SeekOrigin::kStart) == request->offset) {
    const auto span = transfer_buffer.first(std::min(transfer_buffer.size(), kViewReadBytes));
    count = fs.read(*handle, span).value_or(0);
  }
  fs.close(*handle);
  encode_view_answer(block, {.opened = true, .count = static_cast<uint16_t>(count)});
  channel.send_command_block(block);
  channel.send_data(transfer_buffer.first(count));
}

}  // namespace crv::viewer
