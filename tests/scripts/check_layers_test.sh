#!/usr/bin/env bash
# Runs scripts/check_layers.sh on small trees: each case writes a few files,
# runs the check and looks at its exit status and what it printed.
#   check_layers_test.sh <path to check_layers.sh>
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# case NAME EXPECTED_STATUS EXPECTED_TEXT FILE=CONTENT...
# (an empty EXPECTED_TEXT checks the status only; "exceptions=..." is the list)
case_() {
  local name=$1 want_rc=$2 want_text=$3; shift 3
  local tree=$work/$name
  mkdir -p "$tree/src/platform" "$tree/scripts"
  : >"$tree/scripts/layer_exceptions.txt"
  for spec in "$@"; do
    local path=${spec%%=*} text=${spec#*=}
    [ "$path" = exceptions ] && path=scripts/layer_exceptions.txt
    mkdir -p "$(dirname "$tree/$path")"
    printf '%b\n' "$text" >"$tree/$path"
  done
  local out rc
  out=$("$check" "$tree" 2>&1); rc=$?
  if [ "$rc" -ne "$want_rc" ] || [[ "$out" != *"$want_text"* ]]; then
    echo "FAIL $name: status $rc (wanted $want_rc), output:"; echo "$out"
    echo "  wanted it to contain: $want_text"
    failed=1
  else
    echo "ok   $name"
  fi
}

case_ downward_includes_pass 0 "passed" \
  'src/ui/console.h=#include "platform/clock.h"\n#include "ui/tables/menu.h"\n#include <vector>' \
  'src/shell/computer.h=#include "ui/console.h"\n#include "batch/batch_runner.h"' \
  'src/commands/copy.h=#include "report/report_file.h"\n#include "viewer/view.h"'
case_ back_include_fails 1 \
  'src/windows/find.cpp:2: windows (layer 3) includes "shell/computer.h" of shell (layer 8)' \
  'src/windows/find.cpp=#include "windows/find.h"\n  #  include "shell/computer.h"  // why'
case_ angle_back_include_fails 1 'src/ui/a.h:1: ui (layer 2) includes "shell/b.h"' \
  'src/platform/x.h=#include <sys/types.h>' 'src/ui/a.h=#include <shell/b.h>' \
  'src/records/a.h=#include <ui/b.h>'
case_ include_in_comment_or_string_ignored 0 "passed" \
  'src/ui/a.cpp=// #include "shell/b.h"\n/* #include "shell/c.h"\n#include "shell/e.h"\n*/ const char* t = "#include \\"shell/d.h\\"";'
case_ parent_include_fails 1 'src/shell/a.cpp:1: "../ui/b.h" climbs out of its folder' \
  'src/shell/a.cpp=#include "../ui/b.h"'
case_ unranked_folder_fails 1 'src/gadgets: folder has no layer' \
  'src/gadgets/g.h=#include "platform/clock.h"'
case_ unknown_include_folder_fails 1 '"nowhere/x.h" names no ranked folder' \
  'src/ui/a.h=#include "nowhere/x.h"'
case_ local_subfolder_include_passes 0 "passed" \
  'src/ui/a.h=#include "tables/t.h"' 'src/ui/tables/t.h=int t;'
case_ forward_declaration_fails 1 \
  'src/ui/console.h:3: ui (layer 2) declares crv::shell::SettingsState, a type of shell (layer 8)' \
  'src/ui/console.h=#pragma once\nnamespace crv::shell {\nstruct SettingsState;\n}'
case_ one_line_forward_declaration_fails 1 'src/link/l.h:1: link (layer 4) declares crv::session::Link' \
  'src/link/l.h=namespace crv::session { class Link; }'
case_ nested_namespace_forward_declaration_fails 1 'declares crv::batch::detail::Runner' \
  'src/windows/w.h=namespace crv {\nnamespace batch::detail {\ntemplate <typename T> struct Runner;\n}\n}'
case_ opaque_enum_forward_declaration_fails 1 'declares crv::shell::Kind' \
  'src/ui/u.h=namespace crv::shell {\nenum class Kind : unsigned char;\n}'
case_ harmless_declarations_pass 0 "passed" \
  'src/ui/u.h=namespace crv::platform { struct Clock; }\nnamespace crv::ui {\nstruct Own;\nclass Box {\n  friend class crv::shell::Computer;\n  struct Impl;\n};\nconst char* brace = "{";\nchar c = '"'"'}'"'"';\nstruct Own;\n}' \
  'src/shell/s.h=namespace crv::shell { struct Computer; }\nusing namespace crv::shell;'
case_ listed_exceptions_pass 0 "passed (2 listed exception(s)" \
  'src/ui/console.h=#include "shell/settings_record.h"\nnamespace crv::shell { struct SettingsState; }' \
  'exceptions=# comment\n\nsrc/ui/console.h: shell/settings_record.h\nsrc/ui/console.h: crv::shell::SettingsState'
case_ exception_of_other_file_does_not_cover 1 'src/ui/menu.h:1: ui (layer 2) includes "shell/settings_record.h"' \
  'src/ui/console.h=#include "shell/settings_record.h"' 'src/ui/menu.h=#include "shell/settings_record.h"' \
  'exceptions=src/ui/console.h: shell/settings_record.h'
case_ stale_exception_fails 1 \
  'scripts/layer_exceptions.txt:2: "src/ui/console.h: shell/settings_state.h" no longer occurs; delete the line' \
  'src/ui/console.h=#include "shell/settings_record.h"' \
  'exceptions=src/ui/console.h: shell/settings_record.h\nsrc/ui/console.h: shell/settings_state.h'
case_ twice_listed_exception_fails 1 '"src/ui/a.h: x.h" is listed twice' \
  'exceptions=src/ui/a.h: x.h\nsrc/ui/a.h: x.h'
case_ malformed_exception_fails 1 '"ui/a.h shell/x.h" is not "src/<file>: <what it reaches>"' \
  'exceptions=ui/a.h shell/x.h'

exit $failed
