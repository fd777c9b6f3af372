#pragma once
// What the file windows and their commands ask of the other computer. In
// Remote mode the link supplies it; in Local mode LocalWindowLink, where
// holding always succeeds and nothing is sent.

#include <cstdint>
#include <span>
#include <string_view>

namespace crv::windows {

// How a command on the other computer ended.
enum class RemoteResult : uint8_t { kDone, kFailed, kNotSent };

class WindowLink {
 public:
  virtual ~WindowLink() = default;

  // Hold and release the other computer around a command.
  virtual bool take_control() = 0;
  virtual void release_control() = 0;
  // The link failed: the right window loses its listing.
  virtual void reset_link() = 0;
  // Tells the other computer this computer's pending operation (it swaps
  // the window bit itself).
  virtual void send_pending(uint8_t pending_operation) = 0;
  // Tag changes, as they are made.
  virtual bool send_tag(uint16_t peer_position) = 0;
  virtual bool send_group_tag(uint8_t tag_value, char mode_letter,
                              std::span<const uint8_t> spec_list_60) = 0;
  virtual bool send_again_tag() = 0;
  // Asks the other computer once for its listing (no retries).
  virtual void request_listing() = 0;
  // The link message in the right window area, in the given attribute.
  virtual void draw_link_message(uint8_t attr) = 0;
  // File commands on the other computer's left window.
  // Logs the other computer's left window onto a path; with expect_listing
  // its new listing is received and shown before this returns.
  virtual RemoteResult remote_log(std::string_view target, bool expect_listing) = 0;
  virtual bool remote_erase(uint16_t peer_position, std::string_view path) = 0;
  virtual bool remote_rename(std::string_view new_name) = 0;
  // Report lines written by the other computer.
  virtual void report_logged(std::string_view path) = 0;
  virtual void report_erased(std::string_view path) = 0;
  // Before a copy starts: what the two computers speak beyond the
  // documented protocol is settled now if this computer's offer has not
  // gone through yet (a copy begun the moment the link came up).
  virtual void settle_extensions() {}
};

class LocalWindowLink final : public WindowLink {
 public:
  bool take_control() override { return true; }
  void release_control() override {}
  void reset_link() override {}
  void send_pending(uint8_t) override {}
  bool send_tag(uint16_t) override { return true; }
  bool send_group_tag(uint8_t, char, std::span<const uint8_t>) override { return true; }
  bool send_again_tag() override { return true; }
  void request_listing() override {}
  void draw_link_message(uint8_t) override {}
  RemoteResult remote_log(std::string_view, bool) override { return RemoteResult::kDone; }
  bool remote_erase(uint16_t, std::string_view) override { return true; }
  bool remote_rename(std::string_view) override { return true; }
  void report_logged(std::string_view) override {}
  void report_erased(std::string_view) override {}
};

}  // namespace crv::windows
