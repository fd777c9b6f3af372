#!/usr/bin/env bash
# The two-computer demo: two Corvanes on this machine joined by the emulated
# parallel cable, each with its own home and a small drive of sample files,
# side by side in tmux when the terminal is wide enough, otherwise in two
# tmux windows. Quitting both ends the demo.
set -euo pipefail
crv=${1:?usage: demo.sh PATH-TO-CRV}
command -v tmux >/dev/null || { echo "The demo needs tmux (apt-get install tmux)." >&2; exit 1; }
[ -t 1 ] || { echo "The demo needs a terminal." >&2; exit 1; }

base=${XDG_RUNTIME_DIR:-/tmp}/corvane-demo-$(id -u)
cable=demo$$
session=corvane-demo
# A tmux server of the demo's own: its settings (no status line, which
# would leave 80 x 24) touch no other session of the user's.
server=corvane-demo-$$
tm() { tmux -L "$server" "$@"; }
# Where the two ends meet (the program's default cable directory).
if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  cables=$XDG_RUNTIME_DIR/corvane-cables
else
  cables=/tmp/corvane-cables-$(id -u)
fi
for side in a b; do
  mkdir -p "$base/$side/home" "$base/$side/drive"
done
# Sample files, made once; the demo keeps what the user did with them.
if [ ! -e "$base/a/drive/README.TXT" ]; then
  mkdir -p "$base/a/drive/DOCS" "$base/a/drive/TOOLS" "$base/b/drive/INBOX"
  printf 'Files on computer A.\r\nCopy them to computer B with C.\r\n' > "$base/a/drive/README.TXT"
  printf 'Computer B.\r\n' > "$base/b/drive/README.TXT"
  for i in 1 2 3; do printf 'Report %s\r\n' "$i" > "$base/a/drive/DOCS/REPORT$i.TXT"; done
  printf 'echo hello\n' > "$base/a/drive/TOOLS/HELLO.BAT"
  printf 'Notes of computer B.\r\n' > "$base/b/drive/INBOX/NOTES.TXT"
fi

run_side() {  # side, cable end
  printf '%q ' "$crv" --home "$base/$1/home" --drive "C=$base/$1/drive" --lpt "1=cable:$cable:$2"
}
cols=$(tput cols 2>/dev/null || echo 80)
rows=$(tput lines 2>/dev/null || echo 25)
if [ "$cols" -ge 161 ] && [ "$rows" -ge 25 ]; then
  echo "Corvane demo: computer A on the left, computer B on the right."
  tm new-session -d -s "$session" -x "$cols" -y "$rows" "$(run_side a A)"
  tm set-option -g status off
  tm split-window -h -t "$session" "$(run_side b B)"
  tm select-layout -t "$session" even-horizontal
else
  echo "Corvane demo: computer A and computer B are two tmux windows, one at a time."
  echo "Press Ctrl-b n to switch to the other computer (Ctrl-b p back)."
  tm new-session -d -s "$session" -x "$cols" -y "$rows" -n computer-A "$(run_side a A)"
  tm set-option -g status off
  tm new-window -t "$session" -n computer-B "$(run_side b B)"
  tm select-window -t "$session:computer-A"
fi
echo "Quit both (Q, then Y) to end the demo; Ctrl-b d leaves it running."
if [ -n "${TMUX:-}" ]; then
  echo "You are inside tmux: the demo nests in it (press Ctrl-b twice for the demo's"
  echo "own keys), and the outer status line may leave too little room."
fi
if [ -t 0 ]; then
  read -r -p "Press Enter to start. " _ || true
fi
TMUX='' tm attach-session -t "$session" || true
if tm has-session -t "$session" 2>/dev/null; then
  echo "The demo runs on; return to it with: tmux -L $server attach"
else
  # Both Corvanes have quit: the cable's file goes with them.
  rm -f "$cables/$cable".*
fi
