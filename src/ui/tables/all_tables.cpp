/*
 * Joins the constant tables of the four headers into one array at compile time and hands it out as
 * a span; a static assertion stops the build unless each menu id has exactly one descriptor.
 */
#include "ui/tables/all_tables.h"

#include <array>

#include "ui/tables/batch_edit_form.h"
#include "ui/tables/command_bars.h"
#include "ui/tables/main_menu.h"
#include "ui/tables/options_form.h"

namespace crv::ui::tables {

namespace {

template <size_t... N>
constexpr auto join(const DescriptorDef (&... parts)[N]) {
  std::array<DescriptorDef, (N + ...)> out{};
  size_t i = 0;
  ((std::copy(std::begin(parts), std::end(parts), out.begin() + static_cast<long>(i)), i += N),
   ...);
  return out;
}

// Wrapped as an array of one, since join takes only arrays.
constexpr DescriptorDef kMainMenuDefs[] = {kMainMenu};
constexpr auto kAll = join(kMainMenuDefs, kOptionsDefs, kBatchEditDefs, kCommandBarDefs);

// Each descriptor appears exactly once, and no entry list is longer than an
// index byte can count.
constexpr bool tables_are_sound() {
  std::array<int, kMenuCount> seen{};
  for (const DescriptorDef& d : kAll) {
    // The kCount test must come first, because the id is then used as an index into seen.
    if (d.id == MenuId::kCount || ++seen[static_cast<size_t>(d.id)] != 1) return false;
    int entries = 0;
    for (const EntryDef& e : d.entries) entries += e.kind == ItemKind::kEntry ? 1 : 0;
    if (entries > 255) return false;
  }
  for (int n : seen) {
    if (n != 1) return false;
  }
  return true;
}
static_assert(tables_are_sound());

}  // namespace

std::span<const DescriptorDef> all_descriptor_defs() { return kAll; }

}  // namespace crv::ui::tables
