#!/usr/bin/env bash
# idle_cpu.sh: two build/crv linked over the paced pty null-modem
# (nullmodem.py), left alone; prints the CPU seconds each used per minute of
# idling once the link is up. See docs/dev/benchmarks.md.
set -u
{
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)
BAUD=115200
SECONDS_IDLE=60
BUILD=$REPO/build
RELAY=${NULLMODEM:-$REPO/../shared/tools/nullmodem.py}
LOAD=no

while [ $# -gt 0 ]; do
  case $1 in
    --baud) BAUD=${2:?}; shift 2 ;;
    --seconds) SECONDS_IDLE=${2:?}; shift 2 ;;
    --build) BUILD=${2:?}; shift 2 ;;
    --relay) RELAY=${2:?}; shift 2 ;;
    --load) LOAD=yes; shift ;;
    --help|-h)
      echo "Usage: $0 [--baud B] [--seconds S] [--load] [--build DIR] [--relay FILE]"
      exit 0 ;;
    *) echo "idle_cpu: unknown option $1" >&2; exit 2 ;;
  esac
done

CRV=$BUILD/crv
CRV_BATCH=$BUILD/tools/crv_batch
[ -x "$CRV" ] && [ -x "$CRV_BATCH" ] || { echo "idle_cpu: build crv and crv_batch first" >&2; exit 2; }
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/crv-idle.XXXXXX")
RELAY_PID=
LOAD_PIDS=()
# shellcheck source=bench_lib.sh
. "$HERE/bench_lib.sh"
cleanup() {
  [ -n "$RELAY_PID" ] && kill "$RELAY_PID" 2>/dev/null
  bench_stop_load
  tm kill-server 2>/dev/null
  rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
printf 'set -g status off\n' >"$ROOT/tmux.conf"

python3 "$RELAY" --baud "$BAUD" "$ROOT/lineA" "$ROOT/lineB" >"$ROOT/relay.out" 2>&1 &
RELAY_PID=$!
for _ in $(seq 100); do grep -q '^READY' "$ROOT/relay.out" 2>/dev/null && break; sleep 0.05; done

for side in A B; do
  mkdir -p "$ROOT/home-$side" "$ROOT/drive-$side"
  "$CRV_BATCH" program "$ROOT/home-$side/CRV.EXE" --exe "$CRV" --mode serial --port com1 \
    --baud "$BAUD" >/dev/null || exit 2
  touch "$ROOT/drive-$side/FILE-$side.TXT"
  tm new-session -d -s "$side" -x 80 -y 25 \
    "exec $CRV --home $ROOT/home-$side --drive C=$ROOT/drive-$side --com 1=$ROOT/line$side -3"
done
# Linked: each right window lists the other side's file.
for side in A B; do
  other=B; [ $side = B ] && other=A
  ok=no
  for _ in $(seq 200); do
    tm capture-pane -p -t "$side" | grep -q "FILE-$other" && { ok=yes; break; }
    sleep 0.1
  done
  [ $ok = yes ] || { echo "idle_cpu: side $side never showed the other's listing" >&2; exit 1; }
done
[ $LOAD = yes ] && bench_start_load
sleep 3  # let the link's start-up traffic end

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
pid_of() { tm display-message -p -t "$1" '#{pane_pid}'; }
PA=$(pid_of A); PB=$(pid_of B)
A0=$(ticks "$PA"); B0=$(ticks "$PB")
sleep "$SECONDS_IDLE"
A1=$(ticks "$PA"); B1=$(ticks "$PB")
HZ=$(getconf CLK_TCK)
awk -v a=$((A1 - A0)) -v b=$((B1 - B0)) -v hz="$HZ" -v s="$SECONDS_IDLE" -v baud="$BAUD" -v load=$LOAD \
  'BEGIN { printf "idle linked pair at %d baud (load %s), %d s: A %.3f, B %.3f CPU-seconds a minute\n",
           baud, load, s, a / hz * 60 / s, b / hz * 60 / s }'
exit 0
}
