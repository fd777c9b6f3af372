// The link message: what the right window area shows while the other
// computer's listing is missing.

#include <array>
#include <string>
#include <string_view>

#include "link/cable_link.h"
#include "shell/computer.h"
#include "windows/window_draw.h"

namespace crv::link {
namespace {

constexpr int kMessageTopRow = 8;
constexpr int kMessageCol = 43;
// The right arrow glyph of the PC character set.
constexpr char kRightArrow = 0x1A;

struct MessageLine {
  std::string_view text;
  bool highlighted;  // drawn in the highlight attribute whatever is asked
};

constexpr std::array<MessageLine, 8> kLinkMessage = {{
    {"Attempting link to remote system...", false},
    {"    Remote system not active...", false},
    {"", false},
    {"Press \x1A to connect if CRV already", false},
    {"     running on remote system.", false},
    {"", false},
    {"  ", false},  // the highlighted text follows on the same row
    {"         remote system.", true},
}};
constexpr std::string_view kInstallText = "Press [F10] to install CRV on";
constexpr size_t kInstallLine = 6;
// "Press " is six characters long, so the arrow must stand at index 6. The check fails the build
// if the wording or the escape changes so that the arrow moves.
static_assert(kLinkMessage[3].text[6] == kRightArrow);

// Text that reaches the right edge is cut there and does not wrap. Rows are not checked, so the
// caller must pass a valid one.
void put_text(platform::TextScreen& screen, int row, int col, std::string_view text, uint8_t attr) {
  for (char ch : text) {
    if (col >= platform::kScreenCols) return;
    screen.set_cell(row, col++, {static_cast<uint8_t>(ch), attr});
  }
}

}  // namespace

void CableLink::draw_link_message(uint8_t attr) {
  windows::WindowContext& ctx = c_.windows;
  platform::TextScreen& screen = c_.host.screen;
  const uint8_t normal = ctx.normal_attr();
  const uint8_t high = ctx.highlight_attr();
  // Comes before any text, since the message does not cover the whole area. It uses the normal
  // attribute; attr applies to the message alone.
  screen.scroll(windows::kWindowTopRow, windows::kRightAreaCol, windows::kWindowBottomRow,
                platform::kScreenCols - 1, 0, normal);
  const std::string& batch = c_.shell.batch_name;
  // During a batch run a three-row message replaces the usual one, in rows 8 to 10, and the offers
  // to connect or install are left out.
  if (!batch.empty()) {
    put_text(screen, kMessageTopRow, kMessageCol, "Batch: " + batch + " in Progress", attr);
    put_text(screen, kMessageTopRow + 1, kMessageCol, kLinkMessage[0].text, attr);
    put_text(screen, kMessageTopRow + 2, kMessageCol, "Press [Esc] to abort batch", attr);
    return;
  }
  for (size_t i = 0; i < kLinkMessage.size(); ++i) {
    const int row = kMessageTopRow + static_cast<int>(i);
    put_text(screen, row, kMessageCol, kLinkMessage[i].text,
             kLinkMessage[i].highlighted ? high : attr);
    if (i == kInstallLine)
      put_text(screen, row, kMessageCol + static_cast<int>(kLinkMessage[i].text.size()),
               kInstallText, high);
  }
}

}  // namespace crv::link
