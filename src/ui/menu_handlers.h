#pragma once
// The handler table: the routine bound to each handler name, with the data of
// the screen that owns it. Screens bind their routines when they are set up;
// a name nobody has bound does nothing and asks for no redraw. Bindings are
// plain function pointers with a context pointer, so a binding can be replaced
// while its routine runs.

#include <array>

#include "ui/tables/handler_ids.h"

namespace crv::ui {

struct HandlerBinding {
  bool (*fn)(void* ctx) = nullptr;
  void* ctx = nullptr;
  explicit operator bool() const { return fn != nullptr; }
};

// A binding that calls obj.*Method(); the method returns the redraw request.
template <auto Method, class T>
HandlerBinding bind_member(T& obj) {
  return {[](void* p) -> bool { return (static_cast<T*>(p)->*Method)(); }, &obj};
}

class HandlerTable {
 public:
  void bind(HandlerId id, HandlerBinding binding) { bindings_[index(id)] = binding; }
  template <auto Method, class T>
  void bind(HandlerId id, T& obj) {
    bind(id, bind_member<Method>(obj));
  }
  void unbind(HandlerId id) { bindings_[index(id)] = {}; }
  HandlerBinding binding(HandlerId id) const { return bindings_[index(id)]; }

 private:
  static size_t index(HandlerId id) { return static_cast<size_t>(id); }
  std::array<HandlerBinding, kHandlerCount> bindings_{};
};

}  // namespace crv::ui
