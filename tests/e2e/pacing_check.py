#!/usr/bin/env python3
"""The demo game left idle on the wall clock uses a small part of a core.

A loose sanity bound on a shared machine: the process's CPU time over three seconds of wall time stays
well below the wall time (a loop that spins takes all of it). The figures themselves come from
bench/idle_cpu.py.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

BOUND = 0.5


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--work", required=True)
    opts = parser.parse_args()

    shutil.rmtree(opts.work, ignore_errors=True)
    game = os.path.join(opts.work, "game")
    shutil.copytree(opts.demo, game)
    err_path = os.path.join(opts.work, "stderr.txt")
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(opts.work, "cache"))
    with open(err_path, "w") as err:
        process = subprocess.Popen([opts.program, "--headless", "--verbose", game], stderr=err, env=env,
                                   cwd=opts.work)
    try:
        # The pacing line comes just before the first frame.
        deadline = time.monotonic() + 120
        while "frames:" not in open(err_path).read():
            if process.poll() is not None or time.monotonic() > deadline:
                sys.exit(f"the frame loop did not start:\n{open(err_path).read()}")
            time.sleep(0.05)
        time.sleep(1)
        cpu0, wall0 = cpu_seconds(process.pid), time.monotonic()
        time.sleep(3)
        ratio = (cpu_seconds(process.pid) - cpu0) / (time.monotonic() - wall0)
    finally:
        process.send_signal(signal.SIGTERM)
        status = process.wait(60)
    print(f"CPU time / wall time while idle: {ratio:.3f}")
    if status != 0:
        sys.exit(f"SIGTERM should end the run normally; status {status}:\n{open(err_path).read()}")
    if ratio >= BOUND:
        sys.exit(f"the idle loop took {ratio:.2f} of a core (bound {BOUND})")
    shutil.rmtree(opts.work, ignore_errors=True)


if __name__ == "__main__":
    main()
