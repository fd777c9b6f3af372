#pragma once
// Where the viewer's bytes come from: a local file read through the DOS file
// services, or a file of the other computer read over the cable one window at
// a time (CMD_VIEW). Each read fills the caller's buffer from a file offset
// with up to one window of bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/data_block_limit.h"
#include "platform/dos_fs.h"

namespace crv::viewer {

// One read: at most this many bytes (a 16-bit count on the cable).
inline constexpr size_t kViewReadBytes = link::kMaxDataBlock;

enum class ViewReadStatus : uint8_t {
  kOk,          // `count` bytes were read; fewer than asked marks the end of the file
  kCannotOpen,  // the file cannot be opened (locally, or the other computer said so)
  kLinkLost,    // the cable failed during the exchange; the link is treated as lost
};

struct ViewRead {
  ViewReadStatus status = ViewReadStatus::kOk;
  size_t count = 0;
};

class ViewSource {
 public:
  virtual ~ViewSource() = default;
  // Fills `buffer` (at least kViewReadBytes bytes) from `offset` with one
  // read of kViewReadBytes bytes.
  virtual ViewRead read_window(uint64_t offset, std::span<uint8_t> buffer) = 0;
};

// The other computer's side of CMD_VIEW as this computer sees it. The link
// implements it: send the request, wait for the answer block, then receive
// the data block (encode_view_request / decode_view_answer, viewer/view_request.h).
class RemoteViewLink {
 public:
  virtual ~RemoteViewLink() = default;
  // Up to kViewReadBytes bytes of `name` (a file of the directory the other
  // computer's left window shows) from `offset`, into `buffer`.
  virtual ViewRead request_view_window(std::string_view name, uint32_t offset,
                                       std::span<uint8_t> buffer) = 0;
};

// A local file: opened read-only, positioned, read with one request and
// closed at every window.
class LocalViewSource final : public ViewSource {
 public:
  LocalViewSource(platform::DosFs& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ViewRead read_window(uint64_t offset, std::span<uint8_t> buffer) override;

 private:
  platform::DosFs& fs_;
  std::string path_;
};

// A file of the other computer. Offsets on the cable are 32-bit, so the
// bytes from 4 GiB on read as the end of the file.
class RemoteViewSource final : public ViewSource {
 public:
  RemoteViewSource(RemoteViewLink& link, std::string name) : link_(link), name_(std::move(name)) {}
  ViewRead read_window(uint64_t offset, std::span<uint8_t> buffer) override;

 private:
  RemoteViewLink& link_;
  std::string name_;
};

}  // namespace crv::viewer
