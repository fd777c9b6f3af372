#!/usr/bin/env bash
# nullmodem_copy.sh: copies one file between two real crv processes over the
# paced pty null-modem (nullmodem.py), unattended, a number of times, and
# does the same with lrzsz (sz/rz) over the same relay with the same faults
# when it is installed. One line per run (seconds, whether the received file
# is byte-identical, whether the run was aborted, efficiency), medians at the
# end. See docs/dev/benchmarks.md.
set -u

# The whole script is one compound command: bash reads all of it before it
# runs any, so editing the file while a benchmark runs leaves that run alone.
{
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)

BAUD=115200
FLIP=0
SEED=1
SIZE=1048576
RUNS=3
TURBO=on
LOAD=no
KEEP=no
TIMEOUT=300
BUILD=$REPO/build
RELAY=${NULLMODEM:-$REPO/../shared/tools/nullmodem.py}
WANT_CRV=yes
WANT_LRZSZ=yes
TRACE=no
EXT=on

usage() {
  cat <<EOF
Usage: $0 [OPTION]...

Runs a sending and a receiving build/crv, each in a detached tmux pane, joined
by nullmodem.py; the sender runs a batch that copies a random file to the
other computer and quits. Then, when sz/rz are installed, sz -8 / rz -y over
the same relay with the same faults.

  --baud B         line speed (1200 2400 4800 9600 19200 38400 57600 115200; default $BAUD)
  --flip P         per-byte probability of one inverted bit, both directions (default $FLIP)
  --seed N         fault seed of the first run; run k uses N+k-1 (default $SEED)
  --size BYTES     size of the random file (default $SIZE)
  --runs N         runs per program (default $RUNS)
  --turbo on|off   Turbo Copy in the batch's settings (default $TURBO)
  --extensions on|off
                   off: both crv run with --no-extensions, the documented
                   protocol only (default $EXT)
  --load           keep 2 x nproc busy loops running for the whole benchmark
  --keep           keep the working directory (screens, reports, relay stats)
  --trace          have the relay log every byte it delivers (relay.trace; implies --keep)
  --timeout S      a run still going after S seconds is stopped and counted
                   as aborted (default $TIMEOUT)
  --build DIR      the build directory holding crv and tools/crv_batch (default $BUILD)
  --relay FILE     nullmodem.py (default \$NULLMODEM, else $RELAY)
  --only crv|lrzsz run one of the two programs only
  --help
EOF
}

die() { echo "nullmodem_copy: $*" >&2; exit 2; }

while [ $# -gt 0 ]; do
  case $1 in
    --baud) BAUD=${2:?}; shift 2 ;;
    --flip) FLIP=${2:?}; shift 2 ;;
    --seed) SEED=${2:?}; shift 2 ;;
    --size) SIZE=${2:?}; shift 2 ;;
    --runs) RUNS=${2:?}; shift 2 ;;
    --turbo) TURBO=${2:?}; shift 2 ;;
    --extensions) EXT=${2:?}; shift 2 ;;
    --load) LOAD=yes; shift ;;
    --keep) KEEP=yes; shift ;;
    --trace) TRACE=yes; KEEP=yes; shift ;;
    --timeout) TIMEOUT=${2:?}; shift 2 ;;
    --build) BUILD=${2:?}; shift 2 ;;
    --relay) RELAY=${2:?}; shift 2 ;;
    --only)
      case ${2:-} in
        crv) WANT_LRZSZ=no ;;
        lrzsz) WANT_CRV=no ;;
        *) die "--only wants crv or lrzsz" ;;
      esac
      shift 2 ;;
    --help|-h) usage; exit 0 ;;
    *) usage >&2; die "unknown option $1" ;;
  esac
done

case " 1200 2400 4800 9600 19200 38400 57600 115200 " in
  *" $BAUD "*) ;;
  *) die "--baud: Corvane runs at 1200 2400 4800 9600 19200 38400 57600 or 115200" ;;
esac
[[ $SIZE =~ ^[0-9]+$ ]] && [ "$SIZE" -gt 0 ] || die "--size wants a positive number of bytes"
[[ $RUNS =~ ^[0-9]+$ ]] && [ "$RUNS" -gt 0 ] || die "--runs wants a positive number"
[[ $SEED =~ ^[0-9]+$ ]] || die "--seed wants a number"
[[ $TIMEOUT =~ ^[0-9]+$ ]] && [ "$TIMEOUT" -gt 0 ] || die "--timeout wants seconds"
[[ $TURBO == on || $TURBO == off ]] || die "--turbo wants on or off"
[[ $EXT == on || $EXT == off ]] || die "--extensions wants on or off"
CRV_OPTS=""
[ $EXT = off ] && CRV_OPTS="--no-extensions"
python3 -c "import sys; p=float(sys.argv[1]); sys.exit(not 0 <= p <= 1)" "$FLIP" 2>/dev/null ||
  die "--flip wants a probability from 0 to 1"

CRV=$BUILD/crv
CRV_BATCH=$BUILD/tools/crv_batch
[ -x "$CRV" ] || die "no $CRV (cmake -S . -B build && cmake --build build -j)"
[ -x "$CRV_BATCH" ] || die "no $CRV_BATCH (cmake --build build --target crv_batch)"
[ -f "$RELAY" ] || die "no relay at $RELAY (--relay FILE)"
command -v tmux >/dev/null || die "tmux is not installed"
if [ $WANT_LRZSZ = yes ] && ! { command -v sz && command -v rz; } >/dev/null; then
  echo "nullmodem_copy: sz/rz not installed (Debian package lrzsz); Corvane runs only" >&2
  WANT_LRZSZ=no
fi

# CPU seconds of sz and rz, when GNU time is there (Debian package time).
CPU_TIME=(sh -c 'shift; exec "$@"' -)
[ -x /usr/bin/time ] && CPU_TIME=(/usr/bin/time -f '%U %S' -o)

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/crv-nullmodem.XXXXXX") || die "no temporary directory"
RELAY_PID=
LOAD_PIDS=()
NAME=BENCH.DAT
# shellcheck source=bench_lib.sh
. "$HERE/bench_lib.sh"

cleanup() {
  [ -n "$RELAY_PID" ] && kill -TERM "$RELAY_PID" 2>/dev/null && wait "$RELAY_PID" 2>/dev/null
  bench_stop_load
  [ -S "$ROOT/tmux.sock" ] && tm kill-server 2>/dev/null
  if [ $KEEP = yes ]; then
    echo "kept: $ROOT"
  else
    rm -rf "$ROOT"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bench_write_wrapper
bench_make_file "$SIZE" || die "cannot make the test file"

# ---------------------------------------------------------------- the relay

start_relay() {  # DIR SEED
  local dir=$1 seed=$2 trace=()
  [ $TRACE = yes ] && trace=(--trace "$dir/relay.trace")
  python3 "$RELAY" --baud "$BAUD" --flip "$FLIP" --seed "$seed" --stats "$dir/relay.json" "${trace[@]}" \
    --max-seconds $((TIMEOUT + 120)) "$dir/lineA" "$dir/lineB" \
    >"$dir/relay.out" 2>"$dir/relay.err" &
  RELAY_PID=$!
  local end=$(( $(date +%s) + 10 ))
  until grep -q '^READY ' "$dir/relay.out" 2>/dev/null; do
    kill -0 "$RELAY_PID" 2>/dev/null || die "the relay ended: $(cat "$dir/relay.err")"
    [ "$(date +%s)" -lt $end ] || die "the relay did not say READY"
    sleep 0.05
  done
}

stop_relay() {
  kill -TERM "$RELAY_PID" 2>/dev/null
  wait "$RELAY_PID" 2>/dev/null
  RELAY_PID=
}

# What crossed the cable, from the relay's statistics.
relay_summary() {  # DIR
  python3 - "$1/relay.json" <<'EOF' 2>/dev/null || echo "no relay statistics"
import json, sys
d = json.load(open(sys.argv[1]))
a, b = d["a_to_b"], d["b_to_a"]
print("wire A->B %d B, B->A %d B; flipped %d/%d; relay late max %.1f ms"
      % (a["wire_bytes"], b["wire_bytes"], a["flipped"], b["flipped"], d["lateness_max_ms"]))
EOF
}

# CPU seconds so far of a process and all its descendants.
tree_cpu() {  # PID
  local p kids t=0 hz
  hz=$(getconf CLK_TCK)
  for p in $1 $(pgrep -P "$1" 2>/dev/null); do
    [ "$p" = "$1" ] || { tree_cpu "$p"; echo; } 
  done | awk -v own="$(awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0)" -v hz="$hz" \
      '{ t += $1 } END { printf "%.2f\n", t + own / hz }'
}

# CPU seconds from a file of "user [system]" figures.
cpu_of() { awk '{ printf "%.2f", $1 + $2; n++ } END { if (!n) printf "-" }' "$1" 2>/dev/null || printf -; }

efficiency() {  # SECONDS
  awk -v n="$SIZE" -v s="$1" -v baud="$BAUD" \
    'BEGIN { if (s > 0) printf "%.3f", n / s / (baud / 10); else printf "-" }'
}

# One result line, and the figures for the medians.
declare -A SECS EFFS OKS
report() {  # PROGRAM RUN SECONDS IDENTICAL ABORTED DETAIL
  local prog=$1 run=$2 secs=$3 same=$4 aborted=$5 detail=$6 eff=-
  # A file that did not arrive whole has no efficiency.
  [ "$same" = yes ] && [ "$aborted" = no ] && eff=$(efficiency "$secs")
  printf '%-5s run %d/%d: %8.2f s  identical %-3s  aborted %-3s  efficiency %-5s  (%s)\n' \
    "$prog" "$run" "$RUNS" "$secs" "$same" "$aborted" "$eff" "$detail"
  if [ "$same" = yes ] && [ "$aborted" = no ]; then
    SECS[$prog]+="$secs "
    EFFS[$prog]+="$eff "
    OKS[$prog]=$(( ${OKS[$prog]:-0} + 1 ))
  fi
}

# ----------------------------------------------------------------- Corvane

crv_run() {  # RUN
  local run=$1 d=$ROOT/crv-$run seed=$((SEED + run - 1))
  mkdir -p "$d/home-a" "$d/home-b" "$d/drive-b"
  # The sender: only the batch. Its home gets a fresh CRV.EXE (Initial
  # settings: parallel, LPT1); the batch's settings, read at start-up,
  # put it on COM1 at BAUD before it opens the port.
  "$CRV_BATCH" batch "$d/home-a/BENCH.CVB" --copy "$NAME" --from 'C:\' --to 'C:\' \
    --comment "nullmodem benchmark" --mode serial --port com1 --baud "$BAUD" \
    --turbo "$TURBO" --report on || die "crv_batch batch failed"
  # The receiver runs no batch: its own program file carries Serial, COM1
  # and BAUD, as if saved in Options. It takes the rest (turbo) from the
  # settings message the batch sends.
  "$CRV_BATCH" program "$d/home-b/CRV.EXE" --exe "$CRV" --mode serial --port com1 \
    --baud "$BAUD" --turbo "$TURBO" || die "crv_batch program failed"

  start_relay "$d" "$seed"
  tm new-session -d -s "rx$run" -x 80 -y 25 \
    "exec $(q "$ROOT/timed.sh") $(q "$d/rx") $(q "$CRV") $CRV_OPTS --home $(q "$d/home-b") \
     --drive C=$(q "$d/drive-b") --com 1=$(q "$d/lineB") -3"
  if ! wait_pane "rx$run" "COM1:" 20; then
    tm capture-pane -p -t "rx$run" >"$d/rx.screen" 2>/dev/null
    stop_program "$d/rx"; stop_relay
    report crv "$run" 0 "$(identical "$d/drive-b")" yes "the receiver did not start on COM1"
    return
  fi

  tm new-session -d -s "tx$run" -x 80 -y 25 \
    "exec $(q "$ROOT/timed.sh") $(q "$d/tx") timeout --foreground -k 5 $TIMEOUT \
     $(q "$CRV") $CRV_OPTS --home $(q "$d/home-a") --drive C=$(q "$ROOT/src") --com 1=$(q "$d/lineA") \
     -3 bench"
  # Until the sender quits: a batch or copy that gives up leaves it at the
  # main screen with [P] offered; that run is stopped at once.
  local why="" end=$(( $(date +%s) + TIMEOUT + 15 )) n=0 screen
  while [ ! -f "$d/tx.rc" ]; do
    if (( n++ % 10 == 0 )); then
      screen=$(tm capture-pane -p -t "tx$run" 2>/dev/null)
      [ -n "$screen" ] && printf '%s\n' "$screen" >"$d/tx.screen"
      if grep -qE 'Press \[P\] to proceed|Batch aborted|Copy aborted' <<<"$screen"; then
        why="the sender gave up: $(grep -oE 'Press \[P\] to proceed with [A-Za-z ]*|Batch aborted|Copy aborted' <<<"$screen" | head -1 | sed 's/ *$//')"
        sleep 1
        stop_program "$d/tx"
        break
      fi
    fi
    if [ "$(date +%s)" -ge $end ]; then
      why="still running after $TIMEOUT s"
      stop_program "$d/tx"
      break
    fi
    sleep 0.1
  done
  [ -f "$d/tx.rc" ] || sleep 1
  local rc secs aborted=no
  rc=$(cat "$d/tx.rc" 2>/dev/null || echo none)
  secs=$(elapsed "$(cat "$d/tx.t0")" "$(cat "$d/tx.t1" 2>/dev/null || now)")
  if [ -z "$why" ] && [ "$rc" = 124 ]; then why="still running after $TIMEOUT s"; fi
  if [ -z "$why" ] && [ "$rc" != 0 ]; then why="the sender exited with $rc"; fi
  [ -n "$why" ] && aborted=yes
  local rpt
  rpt=$(find "$d/home-a" -maxdepth 1 -iname CRV.RPT -print -quit)
  if [ -n "$rpt" ] && grep -qa 'Copy aborted' "$rpt"; then
    aborted=yes
    why=${why:-"the report says Copy aborted"}
  fi

  # The receiver: Quit, Y; else it is stopped.
  tm capture-pane -p -t "rx$run" >"$d/rx.screen" 2>/dev/null
  tm send-keys -t "rx$run" q 2>/dev/null; sleep 0.5
  tm send-keys -t "rx$run" y 2>/dev/null
  for _ in $(seq 100); do [ -f "$d/rx.rc" ] && break; sleep 0.1; done
  local rx_note=""
  if [ ! -f "$d/rx.rc" ]; then
    stop_program "$d/rx"
    rx_note="; the receiver did not quit on Q Y"
  fi
  stop_relay
  tm kill-session -t "tx$run" 2>/dev/null; tm kill-session -t "rx$run" 2>/dev/null

  local detail
  detail="exit $rc; cpu tx $(cpu_of "$d/tx.cpu") s, rx $(cpu_of "$d/rx.cpu") s; $(relay_summary "$d")$rx_note"
  [ -n "$why" ] && detail="$why; $detail"
  report crv "$run" "$secs" "$(identical "$d/drive-b")" "$aborted" "$detail"
}

# ------------------------------------------------------------------- lrzsz

lrzsz_run() {  # RUN
  local run=$1 d=$ROOT/lrzsz-$run seed=$((SEED + run - 1))
  mkdir -p "$d/rx"
  start_relay "$d" "$seed"
  (cd "$d/rx" && exec "${CPU_TIME[@]}" "$d/rz.cpu" timeout -k 5 "$TIMEOUT" rz -y <"$d/lineB" >"$d/lineB" 2>"$d/rz.err") &
  local rz_pid=$!
  local t0 t1 rc
  t0=$(now)
  (cd "$ROOT/src" && exec "${CPU_TIME[@]}" "$d/sz.cpu" timeout -k 5 "$TIMEOUT" sz -8 "$NAME" <"$d/lineA" >"$d/lineA" 2>"$d/sz.err")
  rc=$?
  t1=$(now)
  # rz ends by waiting up to 3 x 10 s for the "OO" that closes a session,
  # which sz's tcflush on the pty may have thrown away (see nullmodem.py).
  # Once sz has ended well and the file has arrived whole, rz has nothing
  # left to receive and is stopped.
  local rz_rc="" grace=$(( $(date +%s) + 2 )) end=$(( $(date +%s) + TIMEOUT + 10 ))
  while kill -0 "$rz_pid" 2>/dev/null; do
    if [ "$rc" = 0 ] && [ "$(date +%s)" -ge $grace ] && [ "$(identical "$d/rx")" = yes ]; then
      tree_cpu "$rz_pid" >"$d/rz.cpu"
      kill -TERM "$rz_pid" 2>/dev/null
      rz_rc="stopped waiting for OO"
      break
    fi
    [ "$(date +%s)" -lt $end ] || { kill -KILL "$rz_pid" 2>/dev/null; rz_rc="killed"; break; }
    sleep 0.2
  done
  wait "$rz_pid" 2>/dev/null
  local w=$?
  [ -n "$rz_rc" ] || rz_rc="exit $w"
  stop_relay
  local aborted=no why=""
  [ "$rc" = 124 ] && why="still running after $TIMEOUT s; "
  [ "$rc" != 0 ] && aborted=yes
  report lrzsz "$run" "$(elapsed "$t0" "$t1")" "$(identical "$d/rx")" "$aborted" \
    "${why}sz exit $rc, rz $rz_rc; cpu sz $(cpu_of "$d/sz.cpu") s, rz $(cpu_of "$d/rz.cpu") s; $(relay_summary "$d")"
}

# -------------------------------------------------------------------- main

[ $LOAD = yes ] && bench_start_load

echo "nullmodem_copy: $("$CRV" --version | head -1), $SIZE bytes, $BAUD baud, flip $FLIP," \
     "seed $SEED, turbo $TURBO, extensions $EXT, $RUNS run(s), load $LOAD${LOAD_PIDS:+ (${#LOAD_PIDS[@]} busy loops)}," \
     "time bound $TIMEOUT s"
echo "efficiency = file bytes / seconds / (baud / 10); seconds = the sender's start to its exit"
PROGS=()
[ $WANT_CRV = yes ] && PROGS+=(crv)
[ $WANT_LRZSZ = yes ] && PROGS+=(lrzsz)
# The programs take turns, so that a change in the machine's load while the
# benchmark runs falls on both alike.
for run in $(seq "$RUNS"); do
  for prog in "${PROGS[@]}"; do
    "${prog}_run" "$run"
  done
done

echo "medians over the runs that arrived identical and were not aborted:"
for prog in "${PROGS[@]}"; do
  printf '%-5s %d/%d runs good; median %s s, efficiency %s\n' "$prog" "${OKS[$prog]:-0}" "$RUNS" \
    "$(median 3 <<<"${SECS[$prog]:-}")" "$(median 3 <<<"${EFFS[$prog]:-}")"
done
exit
}
