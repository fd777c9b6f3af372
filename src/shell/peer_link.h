#pragma once
// What the shell asks of the other computer. The cable link implements it;
// LocalPeerLink is the right window Local case: every send succeeds and
// nothing is sent.

#include <cstdint>

#include "records/settings_record.h"

namespace crv::shell {

class PeerLink {
 public:
  virtual ~PeerLink() = default;
  // Hold the other computer (on failure the link is reset).
  virtual bool take_control() = 0;
  virtual void release_control() = 0;
  virtual void reset_link() = 0;
  // The settings message from `source`, up to `tries` attempts.
  virtual bool send_settings(const records::SettingsRecord& source, int tries) = 0;
  // `pending_operation` as this computer holds it; the link flips the window bit.
  virtual bool send_pending(uint8_t pending_operation) = 0;
  virtual bool send_leave() = 0;
  virtual bool send_proceed(uint8_t pending_operation) = 0;
  virtual bool send_cursor() = 0;
  // One idle pass: offer the listing and cursor state, take one command.
  virtual void idle_poll() = 0;
  // CMD_BATCH_HOLD: a batch runs here (0xFF) or has ended (0x00); the other
  // computer drops its keys meanwhile.
  virtual bool send_batch_hold(uint8_t value) {
    (void)value;
    return true;
  }
};

class LocalPeerLink final : public PeerLink {
 public:
  bool take_control() override { return true; }
  void release_control() override {}
  void reset_link() override {}
  bool send_settings(const records::SettingsRecord&, int) override { return true; }
  bool send_pending(uint8_t) override { return true; }
  bool send_leave() override { return true; }
  bool send_proceed(uint8_t) override { return true; }
  bool send_cursor() override { return true; }
  void idle_poll() override {}
};

}  // namespace crv::shell
