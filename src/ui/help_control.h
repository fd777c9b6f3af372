#pragma once
// Holding the other computer while a screen runs: take_control before a
// command that may touch it ("Remote system in control..." there),
// release_control when it ends. The link implements it; with the right
// window Local there is nobody to hold and LocalControlHold always succeeds.

namespace crv::ui {

class ControlHold {
 public:
  virtual ~ControlHold() = default;
  // False when the other computer did not answer (the link is then lost).
  virtual bool take_control() = 0;
  virtual void release_control() = 0;
};

class LocalControlHold final : public ControlHold {
 public:
  bool take_control() override { return true; }
  void release_control() override {}
};

// The hold through whatever link a computer uses at the moment: it follows a
// pointer that the computer points at its Local or its cable link.
template <class Link>
class FollowingControlHold final : public ControlHold {
 public:
  explicit FollowingControlHold(Link* const& link) : link_(link) {}
  bool take_control() override { return link_->take_control(); }
  void release_control() override { link_->release_control(); }

 private:
  Link* const& link_;
};

}  // namespace crv::ui
