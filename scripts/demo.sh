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
session=corvane-demo-$$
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
  tmux new-session -d -s "$session" -x "$cols" -y "$rows" "$(run_side a A)"
  tmux set-option -t "$session" status off
  tmux split-window -h -t "$session" "$(run_side b B)"
  tmux select-layout -t "$session" even-horizontal
else
  tmux new-session -d -s "$session" -n computer-A "$(run_side a A)"
  tmux new-window -t "$session" -n computer-B "$(run_side b B)"
  tmux set-option -t "$session" status-right "Ctrl-b n: other computer"
  tmux select-window -t "$session:computer-A"
fi
if [ -n "${TMUX:-}" ]; then
  exec tmux switch-client -t "$session"
fi
exec tmux attach-session -t "$session"
