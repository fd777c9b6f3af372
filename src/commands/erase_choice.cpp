/*
 * Lets the user pick what to erase by lending three menu handlers to a local Pick. Keys go to the
 * menu engine until a handler fills it in, and the earlier handlers are then restored.
 */
#include "commands/erase_choice.h"

#include <array>
#include <optional>
#include <string>

namespace crv::commands {
namespace {

using ui::HandlerId;
using ui::MenuId;

struct Pick {
  std::optional<EraseChoice> chosen;
};

// The choice is a template argument, so each one gets its own plain function; `p` is the Pick
// bound with it.
template <EraseChoice C>
bool choose(void* p) {
  static_cast<Pick*>(p)->chosen = C;
  return false;
}

}  // namespace

EraseChoice run_erase_choice(windows::WindowContext& ctx, std::string_view name12) {
  ui::MenuEngine& engine = ctx.menus;
  // A string_view need not end in a zero, which c_str() needs.
  const std::string name(name12);
  engine.area.set_text(ui::TextSlot::kEraseCursorName, name.c_str());
  Pick pick;
  constexpr std::array<HandlerId, 3> kIds = {HandlerId::kEraseCursorItem,
                                             HandlerId::kEraseTaggedItems, HandlerId::kEraseCancel};
  std::array<ui::HandlerBinding, 3> saved{};
  for (size_t i = 0; i < kIds.size(); ++i) saved[i] = engine.handlers.binding(kIds[i]);
  engine.handlers.bind(HandlerId::kEraseCursorItem, {choose<EraseChoice::kCursorItem>, &pick});
  engine.handlers.bind(HandlerId::kEraseTaggedItems, {choose<EraseChoice::kTaggedItems>, &pick});
  engine.handlers.bind(HandlerId::kEraseCancel, {choose<EraseChoice::kCancel>, &pick});

  engine.menu_reset_highlight(MenuId::kEraseChoice);
  engine.menu_draw(MenuId::kEraseChoice);
  while (!pick.chosen) {
    const platform::BiosKey key = ctx.input.wait_key_quiet();
    engine.menu_dispatch(MenuId::kEraseChoice, key);
  }
  // The bindings point to `pick` on this stack frame, so they must not outlive the call.
  for (size_t i = 0; i < kIds.size(); ++i) engine.handlers.bind(kIds[i], saved[i]);
  return *pick.chosen;
}

}  // namespace crv::commands
