#!/usr/bin/env python3
"""Installs the build into a temporary prefix and plays the installed demo game headless.

`cmake --install` must put the runtime and the tools in bin/, the demo game in share/quillmark/demo,
the desktop entry and its icon, and the man pages; the installed runtime, started in a folder that
holds no game, must find the installed demo by itself and play a few frames of it.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--bindir", default="bin")
    parser.add_argument("--datadir", default="share")
    parser.add_argument("--mandir", default="share/man")
    parser.add_argument("--man", action="store_true", help="man pages were built")
    opts = parser.parse_args()

    shutil.rmtree(opts.work, ignore_errors=True)
    prefix = os.path.join(opts.work, "prefix")
    result = subprocess.run([opts.cmake, "--install", opts.build, "--prefix", prefix], capture_output=True,
                            text=True)
    if result.returncode != 0:
        sys.exit(f"cmake --install failed:\n{result.stdout}{result.stderr}")

    failures = []
    programs = ["quillmark", "qm-pack", "qm-mult"]
    expected = [os.path.join(opts.bindir, p) for p in programs]
    expected += [os.path.join(opts.datadir, "quillmark/demo", name)
                 for name in ("quillmark.ini", "init.py", "keeper.bmp", "data/block0.dat", "data/block4.dat")]
    expected += [os.path.join(opts.datadir, "applications/quillmark.desktop"),
                 os.path.join(opts.datadir, "icons/hicolor/scalable/apps/quillmark.svg")]
    if opts.man:
        expected += [os.path.join(opts.mandir, "man1", p + ".1") for p in programs]
    for name in expected:
        if not os.path.isfile(os.path.join(prefix, name)):
            failures.append(f"not installed: {name}")

    for program in programs:
        run = subprocess.run([os.path.join(prefix, opts.bindir, program), "--version"], capture_output=True,
                             text=True)
        if run.returncode != 0 or run.stdout != f"{program} {opts.version}\n":
            failures.append(f"{program} --version printed {run.stdout!r} (status {run.returncode})")
    if opts.man:
        page = open(os.path.join(prefix, opts.mandir, "man1", "quillmark.1")).read()
        for needle in (".SH SYNOPSIS", "\\-\\-headless", opts.version):
            if needle not in page:
                failures.append(f"the man page of quillmark lacks {needle!r}")

    desktop = open(os.path.join(prefix, opts.datadir, "applications/quillmark.desktop")).read()
    for needle in ("Exec=quillmark\n", "Icon=quillmark\n", "Type=Application\n"):
        if needle not in desktop:
            failures.append(f"the desktop entry lacks {needle.strip()!r}")

    # The installed runtime in a folder without quillmark.ini: it plays the installed demo.
    empty = os.path.join(opts.work, "elsewhere")
    os.makedirs(empty)
    trace = os.path.join(opts.work, "trace.jsonl")
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(opts.work, "cache"))
    run = subprocess.run([os.path.join(prefix, opts.bindir, "quillmark"), "--headless", "--fixed-step", "20",
                          "--frames", "5", "--verbose", "--trace", trace], cwd=empty, env=env,
                         capture_output=True, text=True, timeout=120)
    demo = os.path.join(prefix, opts.datadir, "quillmark/demo")
    if run.returncode != 0:
        failures.append(f"the installed runtime ended with status {run.returncode}:\n{run.stderr}")
    elif f"game folder {os.path.realpath(demo)}\n" not in run.stderr:
        failures.append(f"the installed runtime did not play the installed demo:\n{run.stderr}")
    else:
        first = json.loads(open(trace).readline())
        if first.get("engine") != "SetWParam":
            failures.append(f"the demo's first call is not its caption: {first}")

    if failures:
        print("\n".join(failures))
        sys.exit(1)
    shutil.rmtree(opts.work, ignore_errors=True)


if __name__ == "__main__":
    main()
