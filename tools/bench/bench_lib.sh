# bench_lib.sh: what the copy benchmarks share, sourced by them (not run).
# Two build/crv run in detached tmux panes under a wrapper that notes each
# program's pid, start, end, exit status and CPU seconds; the helpers here
# start, watch and stop them and judge what arrived.
#
# The sourcing script sets ROOT (its working directory), NAME (the test
# file's name, made in $ROOT/src by bench_make_file) and LOAD_PIDS=() before
# it calls any of them.

tm() { tmux -S "$ROOT/tmux.sock" -f "$ROOT/tmux.conf" "$@"; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
q() { printf '%q' "$1"; }

# The wrapper and the tmux settings (panes stay after their program ends, so
# its last screen can still be read; no status line, so 80 x 25 is whole).
bench_write_wrapper() {
  cat >"$ROOT/timed.sh" <<'WRAPPER'
#!/usr/bin/env bash
tag=$1; shift
echo $$ >"$tag.pid"
date +%s.%N >"$tag.t0"
"$@"
rc=$?
date +%s.%N >"$tag.t1"
# The CPU time the program used (user and system, in seconds); `times` runs
# in this shell, not in a pipeline, whose subshell would have no children.
times >"$tag.times"
tail -1 "$tag.times" | awk '{ for (i = 1; i <= 2; i++) { split($i, a, "m"); t += a[1] * 60 + a[2] }
                              printf "%.2f\n", t }' >"$tag.cpu"
echo $rc >"$tag.rc"
WRAPPER
  chmod +x "$ROOT/timed.sh"
  printf 'set -g remain-on-exit on\nset -g status off\n' >"$ROOT/tmux.conf"
}

bench_make_file() {  # SIZE
  mkdir -p "$ROOT/src"
  head -c "$1" /dev/urandom >"$ROOT/src/$NAME"
}

# 2 x nproc busy loops, stopped by bench_stop_load.
bench_start_load() {
  for _ in $(seq $(( 2 * $(nproc) ))); do
    (while :; do :; done) &
    LOAD_PIDS+=($!)
  done
}
bench_stop_load() {
  local p
  for p in "${LOAD_PIDS[@]}"; do kill "$p" 2>/dev/null; done
}

# Waits up to S seconds until the pane shows TEXT.
wait_pane() {  # SESSION TEXT S
  local end=$(( $(date +%s) + $3 ))
  while [ "$(date +%s)" -lt $end ]; do
    tm capture-pane -p -t "$1" 2>/dev/null | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}

# Stops the program the wrapper of TAG runs: SIGTERM, then SIGKILL.
stop_program() {  # TAG
  local wrapper child
  wrapper=$(cat "$1.pid" 2>/dev/null) || return
  child=$(pgrep -P "$wrapper" 2>/dev/null | head -1)
  [ -n "$child" ] || return
  kill -TERM "$child" 2>/dev/null
  for _ in $(seq 50); do [ -f "$1.rc" ] && return; sleep 0.1; done
  kill -KILL "$child" 2>/dev/null
  for _ in $(seq 20); do [ -f "$1.rc" ] && return; sleep 0.1; done
}

# The file that arrived in DIR under NAME, in whatever case the host gave it.
received() { find "$1" -maxdepth 1 -iname "$NAME" -type f -print -quit 2>/dev/null; }

identical() {  # DIR
  local got
  got=$(received "$1")
  if [ -n "$got" ] && cmp -s "$ROOT/src/$NAME" "$got"; then echo yes; else echo no; fi
}

# The median of the numbers on standard input, with DECIMALS places where
# it falls between two of them.
median() {  # [DECIMALS]
  tr ' ' '\n' | grep . | sort -g |
    awk -v f="%.${1:-2}f\n" '{ v[NR] = $1 } END { if (!NR) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
          else printf f, (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
