#!/usr/bin/env bash
# Live input through the desktop program, from a generated 10 Hz log fed to
# `orvelle --demo` through its pseudo-terminal, recorded as from a receiver:
#  1. as fast as the terminal takes it (a pty write waits while the reader
#     lags, so nothing is lost on the way): sentences fed, recorded, lost;
#  2. at the log's own 10 Hz for PACED_SECONDS: CPU time of the GUI thread
#     (which repaints once a second) and of the receiving thread, measured
#     between two samples once start-up is over.
# Usage: bench/gui_live.sh [SECONDS_OF_LOG] [PACED_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
paced=${2:-30}
program=${ORV_BUILD_DIR:-build}/src/ui/orvelle
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 ../shared/tools/gen_nmea.py "$seconds" --hz 10 --seed 7 -o "$work/log.nmea"
/usr/bin/python3 - "$program" "$work" "$paced" <<'PY'
import os, shutil, signal, subprocess, sys, time
program, work, paced = sys.argv[1], sys.argv[2], int(sys.argv[3])
log = os.path.join(work, "log.nmea")

def start(pace):
    home = os.path.join(work, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, "Documents"))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=home, ORVELLE_UNATTENDED="1")
    proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", program, "--demo",
                             "--demo-pace", str(pace), log], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(400):
        found = subprocess.run(["pgrep", "-P", str(proc.pid), "-x", "orvelle"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return proc, int(found[0]), os.path.join(home, "Documents")
        time.sleep(0.05)
    raise SystemExit("orvelle did not start")

def cpu(pid):
    ticks = os.sysconf("SC_CLK_TCK")
    result = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        fields = open(f"/proc/{pid}/task/{tid}/stat").read().rsplit(")", 1)[1].split()
        result[tid] = (int(fields[11]) + int(fields[12])) / ticks
    return result

def track_file(documents):
    names = [n for n in os.listdir(documents) if n.endswith(".txt")]
    return os.path.join(documents, names[0]) if names else None

def stop(proc, pid):
    os.kill(pid, signal.SIGTERM)
    proc.wait(timeout=120)

# 1. Full speed: nothing lost.
fed = [l for l in open(log, "rb").read().split(b"\r\n") if l.startswith(b"$")]
proc, pid, documents = start(0)
last, still = -1, 0
while still < 20:  # the file stopped growing for two seconds
    time.sleep(0.1)
    path = track_file(documents)
    size = os.path.getsize(path) if path else -1
    still = still + 1 if size == last and size > 0 else 0
    last = size
stop(proc, pid)
recorded = [l for l in open(track_file(documents), "rb").read().split(b"\r\n")
            if l.startswith(b"$") and not l.startswith(b"$POVR")]
# The body is the fed stream itself, in order; the last sentence waits for a successor.
lost = len(fed) - 1 - len(recorded) if recorded == fed[:len(recorded)] else len(fed)
print(f"full speed: sentences fed {len(fed)}, recorded {len(recorded)}, lost {lost}")

# 2. At 10 Hz: where the CPU goes.
proc, pid, documents = start(0.1)
time.sleep(5)
before, t0 = cpu(pid), time.monotonic()
time.sleep(paced)
after, t1 = cpu(pid), time.monotonic()
stop(proc, pid)
used = {tid: after[tid] - before.get(tid, 0.0) for tid in after}
gui = used.pop(str(pid))
receiving = max(used.values())
others = sum(used.values()) - receiving
span = t1 - t0
print(f"10 Hz for {span:.0f} s: GUI thread {100 * gui / span:.2f} % of a core, receiving thread "
      f"{100 * receiving / span:.2f} %, other threads {100 * others / span:.2f} %")
PY
