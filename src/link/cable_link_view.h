#pragma once
// CMD_VIEW over the cable link: the viewer's reads of a file of the other
// computer, and this computer's answers to the other computer's reads.

#include <cstdint>
#include <span>
#include <string_view>

#include "link/cable_link.h"
#include "platform/dos_fs.h"
#include "viewer/view_source.h"

namespace crv::link {

// One window of a file of the other computer per request: the request sent
// until it is acknowledged, the answer awaited, then the data block. A wait
// that runs out drops the link and reads as kLinkLost.
class CableViewLink final : public viewer::RemoteViewLink {
 public:
  explicit CableViewLink(CableLink& link) : link_(link) {}
  viewer::ViewRead request_view_window(std::string_view name, uint32_t offset,
                                      std::span<uint8_t> buffer) override;

 private:
  CableLink& link_;
};

// Sets the CMD_VIEW hook of `link`: requests are answered from the files of
// the current directory of `fs` (the left window's), read into `transfer`.
void serve_views(CableLink& link, platform::DosFs& fs, std::span<uint8_t> transfer);

}  // namespace crv::link
