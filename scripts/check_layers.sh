#!/usr/bin/env bash
# Checks that the folders of src/ only reach down: a file may include headers
# of its own layer and of the layers below it, never of one above. It fails on
#   - an #include "folder/..." of a folder ranked above the including file's,
#   - a forward declaration of a higher layer's type
#     (namespace crv::shell { struct Computer; } in src/windows),
#   - an #include "../...", which would slip past the build's include roots,
#   - a folder of src/ that has no rank below,
# unless the reference is listed in scripts/layer_exceptions.txt. A listed
# reference that no longer occurs fails too, so that list only shrinks.
#
#   scripts/check_layers.sh [ROOT]   ROOT: the source tree (default: this one)
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2
exceptions=scripts/layer_exceptions.txt

# Layers, bottom to top; folders of one layer may include each other. Folders
# that do not exist yet keep their rank for when they appear.
ranks='
platform 0
records  1
ui       2
windows  3
link     4
report   5
commands 5
options  5
viewer   5
ztree    5
install  5
session  6
batch    7
shell    8
'

[ -d src ] || { echo "check_layers: no src/ in $(pwd)" >&2; exit 2; }
mapfile -t sources < <(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \
                                           -o -name '*.cc' -o -name '*.inc' \) | LC_ALL=C sort)

awk -v ranks="$ranks" -v exceptions="$exceptions" '
function rank_of(name) { return (name in rank) ? rank[name] : -1 }

function finding(key, where, text) {
  n_found++
  found_key[n_found] = key
  found_text[n_found] = where ": " text
}

# The line without comments and without the contents of string and character
# literals, so that braces and semicolons in them do not count.
function code_of(line,    out, i, c, d, q) {
  out = ""
  for (i = 1; i <= length(line); i++) {
    c = substr(line, i, 1)
    d = substr(line, i + 1, 1)
    if (in_comment) {
      if (c == "*" && d == "/") { in_comment = 0; i++ }
      continue
    }
    if (c == "/" && d == "/") break
    if (c == "/" && d == "*") { in_comment = 1; i++; continue }
    if (c == "\"" || c == "\047") {
      q = c
      out = out q
      for (i++; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (c == "\\") { i++; continue }
        if (c == q) break
      }
      out = out q
      continue
    }
    out = out c
  }
  return out
}

function namespace_path(    i, path) {
  path = ""
  for (i = 1; i <= depth; i++)
    if (scope_ns[i] && scope_name[i] != "")
      path = (path == "") ? scope_name[i] : path "::" scope_name[i]
  return path
}

function check_include(target, quoted,    top, r) {
  if (target ~ /(^|\/)\.\.\//) {
    finding(FILENAME ": " target, FILENAME ":" FNR,
            "\"" target "\" climbs out of its folder; name the header as \"folder/file.h\"")
    return
  }
  if (index(target, "/") == 0) return
  top = substr(target, 1, index(target, "/") - 1)
  r = rank_of(top)
  if (r < 0) {
    # A path below the including file'"'"'s own directory is that folder'"'"'s business.
    if (!quoted || (getline probe < (dir "/" target)) >= 0) { close(dir "/" target); return }
    finding(FILENAME ": " target, FILENAME ":" FNR,
            "\"" target "\" names no ranked folder of src/")
    return
  }
  if (r > file_rank)
    finding(FILENAME ": " target, FILENAME ":" FNR,
            folder " (layer " file_rank ") includes \"" target "\" of " top \
            " (layer " r "), a layer above it")
}

function check_declaration(statement,    name, path, top, r) {
  if (statement !~ /^[ \t]*(template[ \t]*<[^>]*>[ \t]*)?(struct|class|union|enum([ \t]+(class|struct))?)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(:[ \t]*[A-Za-z_][A-Za-z0-9_: \t]*)?$/)
    return
  sub(/[ \t]*:.*$/, "", statement)
  sub(/[ \t]+$/, "", statement)
  name = statement
  sub(/^.*[ \t]/, "", name)
  path = namespace_path()
  if (path !~ /^crv::/) return
  top = substr(path, 6)
  if (index(top, "::")) top = substr(top, 1, index(top, "::") - 1)
  r = rank_of(top)
  if (r > file_rank)
    finding(FILENAME ": " path "::" name, FILENAME ":" FNR,
            folder " (layer " file_rank ") declares " path "::" name ", a type of " top \
            " (layer " r "), a layer above it")
}

function open_scope(statement,    name) {
  depth++
  scope_ns[depth] = 0
  scope_name[depth] = ""
  if (statement ~ /(^|[^A-Za-z0-9_])namespace([ \t]+[A-Za-z_][A-Za-z0-9_:]*)?[ \t]*$/) {
    scope_ns[depth] = 1
    name = statement
    sub(/^.*namespace/, "", name)
    gsub(/[ \t]/, "", name)
    scope_name[depth] = name
  }
}

BEGIN {
  n = split(ranks, words, /[ \t\n]+/)
  for (i = 1; i < n; i++) if (words[i] != "") { rank[words[i]] = words[i + 1] + 0; i++ }
  while ((status = (getline entry < exceptions)) > 0) {
    line_no++
    sub(/\r$/, "", entry)
    if (entry ~ /^[ \t]*(#|$)/) continue
    sub(/^[ \t]+/, "", entry); sub(/[ \t]+$/, "", entry)
    if (entry !~ /^src\/[^ :]+: [^ ]+$/) {
      bad[++n_bad] = exceptions ":" line_no ": \"" entry "\" is not \"src/<file>: <what it reaches>\""
      continue
    }
    if (entry in listed) {
      bad[++n_bad] = exceptions ":" line_no ": \"" entry "\" is listed twice"
      continue
    }
    listed[entry] = line_no
  }
  close(exceptions)
}

FILENAME !~ /^src\// { next }  # /dev/null, so that awk never waits on stdin

FNR == 1 {
  in_comment = 0; continued = 0; depth = 0; statement = ""
  dir = FILENAME; sub(/\/[^\/]*$/, "", dir)
  rest = substr(FILENAME, 5)
  if (index(rest, "/") == 0) { folder = "src"; file_rank = 99 }
  else {
    folder = substr(rest, 1, index(rest, "/") - 1)
    file_rank = rank_of(folder)
    if (file_rank < 0 && !(folder in unranked)) {
      unranked[folder] = 1
      finding("src/" folder ": unranked", "src/" folder,
              "folder has no layer; give it a rank in scripts/check_layers.sh")
    }
    if (file_rank < 0) file_rank = 99
  }
}

{
  raw = $0
  if (continued || (!in_comment && raw ~ /^[ \t]*#/)) {
    continued = (raw ~ /\\$/)
    if (raw ~ /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) {
      t = raw; sub(/^[^"]*"/, "", t); sub(/".*$/, "", t); check_include(t, 1)
    } else if (raw ~ /^[ \t]*#[ \t]*include[ \t]*<[^>]*>/) {
      t = raw; sub(/^[^<]*</, "", t); sub(/>.*$/, "", t)
      if (index(t, "/") && rank_of(substr(t, 1, index(t, "/") - 1)) >= 0) check_include(t, 0)
    }
    next
  }
  code = code_of(raw)
  for (i = 1; i <= length(code); i++) {
    c = substr(code, i, 1)
    if (c == "{") { open_scope(statement); statement = "" }
    else if (c == "}") { if (depth > 0) depth--; statement = "" }
    else if (c == ";") {
      if (depth == 0 || scope_ns[depth]) check_declaration(statement)
      statement = ""
    } else statement = statement c
  }
  statement = statement " "
}

END {
  failures = 0
  for (i = 1; i <= n_bad; i++) { print bad[i]; failures++ }
  for (i = 1; i <= n_found; i++) {
    if (found_key[i] in listed) { used[found_key[i]] = 1; continue }
    print found_text[i]
    failures++
  }
  stale = 0
  for (entry in listed)
    if (!(entry in used)) {
      stale_line[++stale] = listed[entry]
      stale_text[listed[entry]] = entry
    }
  # In the order of the list.
  for (i = 1; i <= stale; i++)
    for (j = i + 1; j <= stale; j++)
      if (stale_line[j] < stale_line[i]) { t = stale_line[i]; stale_line[i] = stale_line[j]; stale_line[j] = t }
  for (i = 1; i <= stale; i++)
    print exceptions ":" stale_line[i] ": \"" stale_text[stale_line[i]] "\" no longer occurs; delete the line"
  failures += stale
  kept = 0
  for (entry in used) kept++
  if (failures) {
    print "Layer check failed: " failures " problem(s). Move the code to the layer it belongs to or"
    print "give it what it needs from above through an interface (docs/dev/layering-plan.md)."
    exit 1
  }
  print "Layer check passed (" kept " listed exception(s) left in " exceptions ")."
}
' "${sources[@]}" /dev/null
