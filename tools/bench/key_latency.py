#!/usr/bin/env python3
"""key_latency.py: how long a key takes from the terminal to the screen.

Starts build/crv in a detached tmux pane of 80 x 25 (a private tmux server),
waits for the main screen, then sends Down keys one at a time with
`tmux send-keys` and polls `tmux capture-pane -e` until the file windows
(rows 2-21) differ from what they showed before the key: the time from the
send to that capture is one key's latency. The bar moves one entry per key,
so every key changes a cell. See docs/dev/benchmarks.md.

Modes:
  linked  the right window Remote, a second crv at the other end of the
          emulated parallel cable (both idle, linked)
  alone   the right window Remote, nobody at the other end of the cable
  local   the right window Local (crv -l)

--cable parallel (default) joins the two on LPT1 with the emulated parallel
cable; --cable serial on COM1 with the emulated serial cable at 115200 baud
(each home gets a CRV.EXE with those settings, written by crv_batch).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


class Pane:
    def __init__(self, work, tag, command):
        self.socket = os.path.join(work, "tmux-" + tag)
        conf = os.path.join(work, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g remain-on-exit on\nset -g status off\n")
        self.tmux("-f", conf, "new-session", "-d", "-s", "t", "-x", "80", "-y", "25", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket, *args], check=False,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout

    def capture(self, escapes=False):
        return self.tmux("capture-pane", "-p", *(["-e"] if escapes else []), "-t", "t")

    def send(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def wait_for(self, pred, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            screen = self.capture()
            if pred(screen):
                return screen
            time.sleep(0.05)
        return None

    def close(self):
        self.tmux("kill-server")


def windows_rows(capture):
    return capture.split("\n")[2:22]


def crv_command(build, work, side, cable, extra, kind="parallel"):
    home = os.path.join(work, side, "home")
    drive = os.path.join(work, side, "drive")
    end = "A" if side == "a" else "B"
    port = "--com 1" if kind == "serial" else "--lpt 1"
    return (f"cd {drive} && {build}/crv --home {home} --drive C={drive} "
            f"{port}=cable:{cable}:{end} {extra}; sleep 600")


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--mode", choices=["linked", "alone", "local"], default="linked")
    ap.add_argument("--cable", choices=["parallel", "serial"], default="parallel")
    ap.add_argument("--keys", type=int, default=20, help="keys measured (20)")
    ap.add_argument("--gap", type=float, default=0.3,
                    help="seconds between one key's screen and the next key (0.3)")
    ap.add_argument("--build", default=os.path.join(REPO, "build"))
    args = ap.parse_args()
    if shutil.which("tmux") is None:
        sys.exit("key_latency: tmux is not installed")
    build = os.path.abspath(args.build)

    work = tempfile.mkdtemp(prefix="crv-keys-")
    cable = "kl" + os.path.basename(work).split("-")[-1]
    panes = []
    try:
        for side in ("a", "b"):
            os.makedirs(os.path.join(work, side, "home"))
            drive = os.path.join(work, side, "drive")
            os.makedirs(drive)
            for i in range(args.keys + 10):
                with open(os.path.join(drive, f"F{side.upper()}{i:03d}.TXT"), "w") as f:
                    f.write("x" * (i + 1))
        if args.cable == "serial":
            for side in ("a", "b"):
                subprocess.run([os.path.join(build, "tools", "crv_batch"), "program",
                                os.path.join(work, side, "home", "CRV.EXE"), "--exe",
                                os.path.join(build, "crv"), "--mode", "serial", "--port",
                                "com1", "--baud", "115200"], check=True,
                               stdout=subprocess.DEVNULL)
        extra = "-l" if args.mode == "local" else ""
        a = Pane(work, "a", crv_command(build, work, "a", cable, extra, args.cable))
        panes.append(a)
        if args.mode == "linked":
            panes.append(Pane(work, "b", crv_command(build, work, "b", cable, "", args.cable)))

        def main_screen(s):
            rows = s.split("\n")
            return len(rows) > 24 and "Corvane" in rows[0] and "Help" in rows[24]

        def ready(s):
            if not main_screen(s):
                return False
            if args.mode == "linked":  # the other computer's files in the right window
                return any(r.find("FB000") >= 40 for r in windows_rows(s))
            return "FA000" in s

        if a.wait_for(ready, 60) is None:
            sys.exit("key_latency: the main screen did not come up:\n" + a.capture())
        time.sleep(2.0)  # let the start-up exchanges settle

        latencies = []
        for _ in range(args.keys):
            before = windows_rows(a.capture(escapes=True))
            start = time.monotonic()
            a.send("Down")
            while True:
                now_rows = windows_rows(a.capture(escapes=True))
                elapsed = time.monotonic() - start
                if now_rows != before:
                    break
                if elapsed > 5:
                    sys.exit("key_latency: a key showed no effect within 5 s")
            latencies.append(elapsed * 1000)
            time.sleep(args.gap)
        latencies_sorted = sorted(latencies)
        print(f"mode {args.mode}, {args.cable} cable: {len(latencies)} keys, "
              f"median {statistics.median(latencies):.1f} ms, "
              f"worst {latencies_sorted[-1]:.1f} ms, best {latencies_sorted[0]:.1f} ms")
        print("  each (ms): " + " ".join(f"{x:.0f}" for x in latencies))
        for p in panes:
            p.send("q")
            p.send("y")
    finally:
        time.sleep(0.3)
        for p in panes:
            p.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
