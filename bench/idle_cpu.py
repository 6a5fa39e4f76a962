"""CPU time over wall time of the demo game left idle, on the wall clock (no --fixed-step).

Each run starts the program on a fresh copy of the demo game, waits until start-up has set the window
caption (a --verbose line), lets it settle, then reads the process's CPU time (user + system, from
/proc) over a span of wall time and ends it with SIGTERM (a normal end). Runs, side by side:

  headless               the harness's screen: frames at the default 60 a second
  headless, MaxFps=0     the same without a cap: the loop as fast as the frame work allows
  window (Xvfb)          a window on a virtual X display
  window (Xvfb), MaxFps=0

and with --baseline PROGRAM the headless and windowed runs of another build (one from before frame
pacing, say) in the same session.

Run: /usr/bin/python3.11 bench/idle_cpu.py --program build/quillmark --demo build/demo-game
     [--baseline OTHER/quillmark] [--seconds 20] [--settle 5]
     (the windowed runs need Xvfb; they are skipped without it)
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for_line(path, needle, process, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"the program ended early (status {process.returncode}):\n{open(path).read()}")
        if needle in open(path, errors="replace").read():
            return
        time.sleep(0.05)
    raise RuntimeError(f"no '{needle}' within {timeout} s:\n{open(path).read()}")


def measure(program, demo, args, env, seconds, settle, work, ready):
    """CPU seconds per wall second of one idle run."""
    game = os.path.join(work, "game")
    shutil.rmtree(game, ignore_errors=True)
    shutil.copytree(demo, game)
    err_path = os.path.join(work, "stderr.txt")
    with open(err_path, "w") as err:
        process = subprocess.Popen([program, "--verbose"] + args + [game], stderr=err, env=env, cwd=work)
    try:
        wait_for_line(err_path, ready, process, 120)
        time.sleep(settle)
        cpu0, wall0 = cpu_seconds(process.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, wall1 = cpu_seconds(process.pid), time.monotonic()
    finally:
        process.send_signal(signal.SIGTERM)
        status = process.wait(30)
    if status != 0:
        raise RuntimeError(f"the program ended with status {status}:\n{open(err_path).read()}")
    pacing = [line.split("frames: ", 1)[1].strip() for line in open(err_path) if "frames: " in line]
    return (cpu1 - cpu0) / (wall1 - wall0), pacing[0] if pacing else "(not paced)"


def start_xvfb():
    """A virtual X display; returns (process, display name) or (None, None) without Xvfb."""
    if not shutil.which("Xvfb"):
        return None, None
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    return process, f":{number}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--baseline", help="another build of the program, run the same way")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--settle", type=float, default=5)
    opts = parser.parse_args()
    program, demo = os.path.abspath(opts.program), os.path.abspath(opts.demo)

    work = tempfile.mkdtemp(prefix="qm-idle-")
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
    env.pop("DISPLAY", None)
    # The loop has started once the window caption is set (the first level is entered at start-up).
    ready = "window caption"
    runs = [("headless", program, ["--headless"], env),
            ("headless, MaxFps=0", program, ["--headless", "--set", "MaxFps=0"], env)]
    if opts.baseline:
        runs.append(("baseline, headless", os.path.abspath(opts.baseline), ["--headless"], env))
    xvfb, display = start_xvfb()
    if xvfb:
        windowed = dict(env, DISPLAY=display)
        runs += [("window (Xvfb)", program, ["--windowed"], windowed),
                 ("window (Xvfb), MaxFps=0", program, ["--windowed", "--set", "MaxFps=0"], windowed)]
        if opts.baseline:
            runs.append(("baseline, window (Xvfb)", os.path.abspath(opts.baseline), ["--windowed"], windowed))
    else:
        print("no Xvfb: the windowed runs are skipped", file=sys.stderr)
    try:
        print(f"{'run':28} {'CPU / wall':>10}  pacing")
        for name, run_program, args, run_env in runs:
            ratio, pacing = measure(run_program, demo, args, run_env, opts.seconds, opts.settle, work, ready)
            print(f"{name:28} {ratio:10.3f}  {pacing}", flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
