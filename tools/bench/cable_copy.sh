#!/usr/bin/env bash
# cable_copy.sh: copies one file between two real crv processes over the
# emulated cable (crv_cable's shared-memory cable), parallel and serial in the
# same run, unattended, a number of times. One line per run: seconds, whether
# the received file is byte-identical, how often "Timeout error" reached
# either terminal, the CPU seconds of both processes and the cable's
# counters; medians at the end. See docs/dev/benchmarks.md.
set -u

# One compound command: bash reads all of it before it runs any of it.
{
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)

SIZE=4194304
RUNS=3
CABLES="parallel serial"
TURBO=on
LOAD=no
KEEP=no
TIMEOUT=600
BUILD=$REPO/build
EXTRA=()

usage() {
  cat <<EOF
Usage: $0 [OPTION]...

Runs a sending and a receiving build/crv, each in a detached tmux pane, on the
two ends of an emulated cable; the sender runs a batch that copies a random
file to the other computer and quits.

  --cables LIST    which cables, in this order (default "$CABLES"):
                   parallel (LPT1), serial (COM1, 115200, handshake lines
                   used), serial3 (COM1, 115200, -3: the UART alone)
  --size BYTES     size of the random file (default $SIZE)
  --runs N         runs per cable (default $RUNS)
  --turbo on|off   Turbo Copy (default $TURBO)
  --load           keep 2 x nproc busy loops running for the whole benchmark
  --no-extensions  both programs speak only the documented protocol
  --keep           keep the working directory (screens, terminal logs)
  --timeout S      a run still going after S seconds is stopped (default $TIMEOUT)
  --build DIR      the build directory holding crv and tools/ (default $BUILD)
  --help
EOF
}

die() { echo "cable_copy: $*" >&2; exit 2; }

while [ $# -gt 0 ]; do
  case $1 in
    --cables) CABLES=${2:?}; shift 2 ;;
    --size) SIZE=${2:?}; shift 2 ;;
    --runs) RUNS=${2:?}; shift 2 ;;
    --turbo) TURBO=${2:?}; shift 2 ;;
    --load) LOAD=yes; shift ;;
    --no-extensions) EXTRA+=(--no-extensions); shift ;;
    --keep) KEEP=yes; shift ;;
    --timeout) TIMEOUT=${2:?}; shift 2 ;;
    --build) BUILD=${2:?}; shift 2 ;;
    --help|-h) usage; exit 0 ;;
    *) usage >&2; die "unknown option $1" ;;
  esac
done

[[ $SIZE =~ ^[0-9]+$ ]] && [ "$SIZE" -gt 0 ] || die "--size wants a positive number of bytes"
[[ $RUNS =~ ^[0-9]+$ ]] && [ "$RUNS" -gt 0 ] || die "--runs wants a positive number"
[[ $TIMEOUT =~ ^[0-9]+$ ]] && [ "$TIMEOUT" -gt 0 ] || die "--timeout wants seconds"
[[ $TURBO == on || $TURBO == off ]] || die "--turbo wants on or off"
for c in $CABLES; do
  case $c in parallel|serial|serial3) ;; *) die "--cables: parallel, serial or serial3" ;; esac
done

CRV=$BUILD/crv
CRV_BATCH=$BUILD/tools/crv_batch
CRV_CABLE=$BUILD/tools/crv_cable
for f in "$CRV" "$CRV_BATCH" "$CRV_CABLE"; do
  [ -x "$f" ] || die "no $f (cmake -S . -B build && cmake --build build -j)"
done
command -v tmux >/dev/null || die "tmux is not installed"

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/crv-cable.XXXXXX") || die "no temporary directory"
LOAD_PIDS=()
NAME=BENCH.DAT
# shellcheck source=bench_lib.sh
. "$HERE/bench_lib.sh"
# The cable files live in the working directory, apart from any other cable.
export XDG_RUNTIME_DIR=$ROOT

cleanup() {
  bench_stop_load
  [ -S "$ROOT/tmux.sock" ] && tm kill-server 2>/dev/null
  if [ $KEEP = yes ]; then echo "kept: $ROOT"; else rm -rf "$ROOT"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bench_write_wrapper
bench_make_file "$SIZE" || die "cannot make the test file"

# How often "Timeout error" reached a terminal (its whole output): only what
# the program presented while the report was on its screen.
timeouts() { grep -ao 'Timeout error' "$1" 2>/dev/null | wc -l; }

declare -A SECS OKS
run_copy() {  # CABLE RUN
  local cable=$1 run=$2 d=$ROOT/$1-$2
  local mode=serial port=com1 flag=--com status=COM1: lines=() kind=serial
  case $cable in
    parallel) mode=parallel; port=lpt1; flag=--lpt; status=LPT1:; kind=parallel ;;
    serial3) lines=(-3) ;;
  esac
  local name=bench$run$cable
  mkdir -p "$d/home-a" "$d/home-b" "$d/drive-b"
  "$CRV_BATCH" batch "$d/home-a/BENCH.CVB" --copy "$NAME" --from 'C:\' --to 'C:\' \
    --comment "cable benchmark" --mode $mode --port $port --baud 115200 \
    --turbo "$TURBO" --report on >/dev/null || die "crv_batch batch failed"
  "$CRV_BATCH" program "$d/home-b/CRV.EXE" --exe "$CRV" --mode $mode --port $port \
    --baud 115200 --turbo "$TURBO" >/dev/null || die "crv_batch program failed"

  tm new-session -d -s "rx$name" -x 80 -y 25 \
    "exec $(q "$ROOT/timed.sh") $(q "$d/rx") $(q "$CRV") ${EXTRA[*]:-} --home $(q "$d/home-b") \
     --drive C=$(q "$d/drive-b") $flag 1=cable:$name:B ${lines[*]:-}"
  tm pipe-pane -t "rx$name" "cat >>$(q "$d/rx.log")"
  if ! wait_pane "rx$name" "$status" 20; then
    stop_program "$d/rx"
    printf '%-8s run %d/%d: the receiver did not start\n' "$cable" "$run" "$RUNS"
    return
  fi
  tm new-session -d -s "tx$name" -x 80 -y 25 \
    "exec $(q "$ROOT/timed.sh") $(q "$d/tx") timeout --foreground -k 5 $TIMEOUT \
     $(q "$CRV") ${EXTRA[*]:-} --home $(q "$d/home-a") --drive C=$(q "$ROOT/src") \
     $flag 1=cable:$name:A ${lines[*]:-} bench"
  tm pipe-pane -t "tx$name" "cat >>$(q "$d/tx.log")"
  local why="" end=$(( $(date +%s) + TIMEOUT + 15 )) n=0 screen
  while [ ! -f "$d/tx.rc" ]; do
    if (( n++ % 10 == 0 )); then
      screen=$(tm capture-pane -p -t "tx$name" 2>/dev/null)
      if grep -qE 'Press \[P\] to proceed|Batch aborted|Copy aborted' <<<"$screen"; then
        why="the sender gave up"
        sleep 1
        stop_program "$d/tx"
        break
      fi
    fi
    if [ "$(date +%s)" -ge $end ]; then why="still running after $TIMEOUT s"; stop_program "$d/tx"; break; fi
    sleep 0.1
  done
  [ -f "$d/tx.rc" ] || sleep 1
  local rc secs
  rc=$(cat "$d/tx.rc" 2>/dev/null || echo none)
  secs=$(elapsed "$(cat "$d/tx.t0")" "$(cat "$d/tx.t1" 2>/dev/null || now)")
  [ -z "$why" ] && [ "$rc" != 0 ] && why="the sender exited with $rc"
  local counters
  counters=$("$CRV_CABLE" status "$name" $([ $kind = parallel ] && echo --parallel) 2>&1 |
             grep -iE 'lost|overrun|sent' | tr -s ' \n' ' ')
  tm send-keys -t "rx$name" q 2>/dev/null; sleep 0.5
  tm send-keys -t "rx$name" y 2>/dev/null
  for _ in $(seq 100); do [ -f "$d/rx.rc" ] && break; sleep 0.1; done
  [ -f "$d/rx.rc" ] || stop_program "$d/rx"
  tm kill-session -t "tx$name" 2>/dev/null; tm kill-session -t "rx$name" 2>/dev/null
  local same t_errs
  same=$(identical "$d/drive-b")
  t_errs=$(( $(timeouts "$d/tx.log") + $(timeouts "$d/rx.log") ))
  printf '%-8s run %d/%d: %7.2f s  identical %-3s  timeout errors shown %d  cpu tx %s s rx %s s  %s(%s)\n' \
    "$cable" "$run" "$RUNS" "$secs" "$same" "$t_errs" "$(cat "$d/tx.cpu" 2>/dev/null || echo -)" \
    "$(cat "$d/rx.cpu" 2>/dev/null || echo -)" "${why:+$why; }" "$counters"
  if [ "$same" = yes ] && [ -z "$why" ]; then
    SECS[$cable]+="$secs "
    OKS[$cable]=$(( ${OKS[$cable]:-0} + 1 ))
  fi
}

[ $LOAD = yes ] && bench_start_load

echo "cable_copy: $("$CRV" --version | head -1), $SIZE bytes, turbo $TURBO, $RUNS run(s)," \
     "load $LOAD${LOAD_PIDS:+ (${#LOAD_PIDS[@]} busy loops on $(nproc) cores)}${EXTRA:+, ${EXTRA[*]}}"
echo "seconds: the sender's start to its exit (start-up, linking, listing, copy, Quit)"
for run in $(seq "$RUNS"); do
  for cable in $CABLES; do run_copy "$cable" "$run"; done
done
echo "medians over the runs that arrived identical:"
for cable in $CABLES; do
  s=$(median <<<"${SECS[$cable]:-}")
  printf '%-8s %d/%d good; median %s s, %s KB/s\n' "$cable" "${OKS[$cable]:-0}" "$RUNS" "$s" \
    "$(awk -v n="$SIZE" -v s="$s" 'BEGIN { if (s > 0) printf "%.1f", n / s / 1000; else print "-" }')"
done
exit
}
