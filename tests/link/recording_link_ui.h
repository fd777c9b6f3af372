/*
 * Calls through the LinkUi interface append to a list, raise a counter or store a value, and the
 * test reads the results back through const getters. Keys travel the other way: push_key adds at
 * the back of the queue, peek_key looks at the front and read_key removes it, none of them waiting
 * for a key. One mutex guards all of this state, but only for a single call, so two getters in a
 * row may see different moments.
 */
#pragma once
// A LinkUi for tests: records every call, serves keys from a queue. Safe to
// use from the thread of the computer it belongs to while a test thread reads
// it afterwards.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "link/link_ui.h"

namespace crv::link::testing {

class RecordingLinkUi final : public LinkUi {
 public:
  struct Write {
    int row = -1;  // -1: at the cursor
    int col = -1;
    std::string text;
    friend bool operator==(const Write&, const Write&) = default;
  };

  void write_tty(std::string_view text) override {
    std::lock_guard lock(mutex_);
    writes_.push_back({-1, -1, std::string(text)});
  }
  void write_at(int row, int col, std::string_view text) override {
    std::lock_guard lock(mutex_);
    writes_.push_back({row, col, std::string(text)});
  }
  std::optional<platform::BiosKey> peek_key() override {
    std::lock_guard lock(mutex_);
    if (keys_.empty()) return std::nullopt;
    return keys_.front();
  }
  platform::BiosKey read_key() override {
    std::lock_guard lock(mutex_);
    // With no key queued the caller gets a value-initialized key at once, and keys_read_ does not
    // count it.
    if (keys_.empty()) return {};
    platform::BiosKey k = keys_.front();
    keys_.pop_front();
    ++keys_read_;
    return k;
  }
  void invalidate_remote_listing() override {
    std::lock_guard lock(mutex_);
    ++listing_invalidated_;
  }
  void set_copy_aborted(uint8_t value) override {
    std::lock_guard lock(mutex_);
    copy_aborted_ = value;
  }
  void set_cursor_moved_and_listing_changed() override {
    std::lock_guard lock(mutex_);
    ++cursor_and_listing_set_;
  }

  void push_key(uint8_t ch, uint8_t scan = 0) {
    std::lock_guard lock(mutex_);
    keys_.push_back({ch, scan});
  }
  std::vector<Write> writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  // Drops only the recorded writes; the counters, the queued keys and copy_aborted_ carry on.
  void clear_writes() {
    std::lock_guard lock(mutex_);
    writes_.clear();
  }
  size_t keys_left() const {
    std::lock_guard lock(mutex_);
    return keys_.size();
  }
  int keys_read() const {
    std::lock_guard lock(mutex_);
    return keys_read_;
  }
  int listing_invalidated() const {
    std::lock_guard lock(mutex_);
    return listing_invalidated_;
  }
  int copy_aborted() const {
    std::lock_guard lock(mutex_);
    return copy_aborted_;
  }
  int cursor_and_listing_set() const {
    std::lock_guard lock(mutex_);
    return cursor_and_listing_set_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Write> writes_;
  std::deque<platform::BiosKey> keys_;
  int keys_read_ = 0;
  int listing_invalidated_ = 0;
  // Wider than the uint8_t it stores, so -1 cannot be mistaken for a value from 0 to 255.
  int copy_aborted_ = -1;  // -1: never set
  int cursor_and_listing_set_ = 0;
};

}  // namespace crv::link::testing
