#pragma once
// The link to the other computer over the cable: what the shell and the file
// windows ask of it (holding and releasing, the listing and cursor exchange,
// the file commands run on the other computer), and the dispatch of every
// command block the other computer sends. One CableLink per computer, owned
// by its context; with the right window Local it sends nothing and every
// request succeeds at once.
//
// The other computer is a peer, not a trusted caller: every block it sends is
// checked before anything acts on it, and every wait on it has a bound and an
// Esc way out, after which the link counts as lost.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "link/block_protocol.h"
#include "link/command_codes.h"
#include "link/command_handlers.h"
#include "link/link_ui.h"
#include "shell/peer_link.h"
#include "windows/window_link.h"

namespace crv::shell {
struct Computer;
}

namespace crv::link {

// The waits that the other computer's silence would make endless. Each ends
// at its bound or when Esc is pressed; then the link counts as lost.
struct LinkWaitBounds {
  uint32_t reply_ms = 20000;     // a reply to a command; the listing after a Log
  uint32_t resend_ms = 20000;    // a command sent again until it is acknowledged
  uint32_t data_ms = 20000;      // a data block tried again until it crosses
  uint32_t sequence_ms = 60000;  // Erase and Import: the next command of the sequence
};

// MakeDir and EraseDir wait for their reply this many receive attempts.
inline constexpr int kDirectoryReplyAttempts = 49;
// Failed listing receptions in a row before the handshake-line channel goes.
inline constexpr uint8_t kListingFailuresStart = 5;
inline constexpr std::string_view kRemoteInControl = "Remote system in control...";

namespace detail {
// PeerLink and WindowLink both tell the other computer the pending operation
// but disagree on the result type; these two bases route both to one method.
class PeerLinkSide : public shell::PeerLink {
 public:
  bool send_pending(uint8_t pending_operation) final {
    return send_pending_operation(pending_operation);
  }
  virtual bool send_pending_operation(uint8_t pending_operation) = 0;
};
class WindowLinkSide : public windows::WindowLink {
 public:
  void send_pending(uint8_t pending_operation) final { send_pending_operation(pending_operation); }
  virtual bool send_pending_operation(uint8_t pending_operation) = 0;
};
}  // namespace detail

class CableLink final : public detail::PeerLinkSide, public detail::WindowLinkSide {
 public:
  explicit CableLink(shell::Computer& c);
  CableLink(const CableLink&) = delete;
  CableLink& operator=(const CableLink&) = delete;

  // --- Both sides.
  bool take_control() override;
  void release_control() override;
  void reset_link() override;
  bool send_pending_operation(uint8_t pending_operation) override;

  // --- What the shell asks (shell::PeerLink).
  bool send_settings(const records::SettingsRecord& source, int tries) override;
  bool send_leave() override;
  bool send_proceed(uint8_t pending_operation) override;
  // The cursor state, retried as send_command does (the P key).
  bool send_cursor() override;
  void idle_poll() override;

  // --- What the file windows ask (windows::WindowLink).
  bool send_tag(uint16_t peer_position) override;
  bool send_group_tag(uint8_t tag_value, char mode_letter,
                      std::span<const uint8_t> spec_list_60) override;
  bool send_again_tag() override;
  void request_listing() override;
  void draw_link_message(uint8_t attr) override;
  windows::RemoteResult remote_log(std::string_view target, bool expect_listing) override;
  bool remote_erase(uint16_t peer_position, std::string_view path) override;
  bool remote_rename(std::string_view new_name) override;
  void report_logged(std::string_view path) override;
  void report_erased(std::string_view path) override;
  void settle_extensions() override;

  // --- The channel the parts that plug in use (file transfer, tree, viewer,
  // path files, batch runner, Options).
  // The one command block, sent from and received into.
  CommandBlock& block() { return protocol_.block; }
  BlockProtocol& protocol() { return protocol_; }
  // send_command with this computer's link state.
  bool send_command();
  // send_command repeated until acknowledged, within bounds.resend_ms.
  bool send_until_acknowledged();
  // send_command_block repeated until it goes through, within
  // bounds.resend_ms (answers that must arrive whatever the link state).
  bool send_block_until_taken();
  // The next command block, whatever its code, into block(); within
  // bounds.reply_ms (or `attempts` receive attempts when given).
  bool await_reply(std::optional<int> attempts = std::nullopt);
  // The next command of a sequence (Erase, Import), within bounds.sequence_ms.
  bool await_next_block();
  // A data block tried again until it crosses, within bounds.data_ms.
  bool send_data_retried(std::span<const uint8_t> data, uint16_t chunk_size);
  bool receive_data_retried(std::span<uint8_t> buffer, uint16_t chunk_size);
  // CMD_BATCH_HOLD with a new hold value, sent once.
  bool send_batch_hold(uint8_t value) override;
  // Dispatches the block in block() by its command byte; codes outside the
  // table are ignored.
  void dispatch_command();
  // The held computer's line on the message line.
  void show_remote_in_control();

  PeerCommandHandlers handlers;
  LinkWaitBounds bounds;
  uint8_t listing_failures = kListingFailuresStart;
  // Listings of the other computer taken whole so far: a caller that must
  // see the other computer's disk as it is now waits for this to move.
  uint32_t listings_received = 0;
  // Offers of the extension tried in this life of the link: idle passes on
  // which the offer is tried before this life of the link gives up on it
  // (the other computer acknowledges it even when it ignores it).
  uint8_t offer_attempts = 0;
  bool settle_tried = false;  // settle_extensions, once in a life of the link
  static constexpr uint8_t kOfferAttemptsMax = 5;

 private:
  class Ui final : public LinkUi {
   public:
    explicit Ui(CableLink& link) : link_(link) {}
    void write_tty(std::string_view text) override;
    void write_at(int row, int col, std::string_view text) override;
    std::optional<platform::BiosKey> peek_key() override;
    platform::BiosKey read_key() override;
    int key_descriptor() override;
    void invalidate_remote_listing() override;
    void set_copy_aborted(uint8_t value) override;
    void set_cursor_moved_and_listing_changed() override;

   private:
    CableLink& link_;
  };

  using Handler = void (CableLink::*)();
  static const std::array<Handler, kCommandCount> kHandlers;

  bool local() const;
  LinkGate gate() const;
  // Keeps trying `attempt` until it succeeds, `ms` pass or Esc is pressed.
  // On the held computer other keys are dropped (they would be anyway).
  template <class Attempt>
  bool retry_within(uint32_t ms, bool drop_other_keys, Attempt attempt);
  bool esc_pressed(bool drop_other_keys);
  void prepare(uint8_t code);

  // The listing and cursor exchange.
  bool send_listing();
  bool send_cursor_once();
  void fill_cursor_block();
  void store_received_listing();
  void listing_reception_failed();
  void mirror_cursor();

  // Small steps the handlers share.
  void make_left_current();
  void read_left_listing();
  void redraw_left_window();
  void reply_result(uint8_t code, bool ok);
  void erase_one();
  void finish_erase_sequence();
  enum class PathEntryStep : uint8_t { kNext, kEnded, kLost };
  PathEntryStep path_entry_one();

  // The handlers, in code order.
  void on_cursor();
  void on_listing();
  void on_hold();
  void on_release();
  void on_leave();
  void on_log();
  void on_tree();
  void on_directory();
  void on_tree_data();
  void on_erase();
  void on_rename();
  void on_files();
  void on_copy();
  void on_tag();
  void on_group_tag();
  void on_tag_directories();
  void on_settings();
  void on_view();
  void on_again_tag();
  void on_send_listing();
  void on_batch_hold();
  void on_report_logged();
  void on_report_erased();
  void on_pending();
  void on_proceed();
  void on_path_file();
  void on_path_entry();
  void on_store_tree();
  // The extension offer (above the documented codes).
  void on_extensions();
  void offer_extensions();

  shell::Computer& c_;
  Ui ui_;
  BlockProtocol protocol_;
  std::vector<uint8_t> received_listing_;  // one half, checked before it is taken
};

}  // namespace crv::link
