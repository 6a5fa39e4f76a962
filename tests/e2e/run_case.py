#!/usr/bin/env python3
"""Runs one end-to-end case: the real program, headless, on a copy of its game folder.

case.json holds:
  game        "demo" (the built demo game), or a folder of the case (default "game")
  archives    "demo": the case's own game folder gets the demo's built archives (data/), so that a
              small game of scripts can use the demo's pictures and animations
  args        extra command-line arguments (list)
  input       input file of the case, if any
  frames      --frames N (default 50); step: --fixed-step MS (default 20)
  status      expected exit status (default 0)
  stderr      substrings that standard error must contain (list)
  stderr_absent  substrings that standard error must not contain (list)
  trace       file of the case with the expected trace, compared line by line (JSON objects)
  screenshots {"N": "expected.png"}: the picture of frame N, compared pixel for pixel
  unreached   frame numbers whose screenshot must not be written (the run ended before them)
  remove      files to delete from the copied game folder before the run (list)
  seed_hex    {"name": "hex bytes"}: files written into the copied game folder before the run
  generate    a Python script of the case, run in the copied game folder before the run, with the tools
              on the PATH: it writes the files that are better made than committed (sounds, pictures,
              walk animations)
  files       {"name": "expected file"}: files the run must leave in the game folder, byte for byte
  files_hex   {"name": "hex bytes"}: the same, with the expected bytes written in the case as hex
              (blanks between them are ignored)
  same_files  [["a", "b"], ...]: pairs of files the run must leave, equal byte for byte
  absent      files the run must not leave
              (in files, files_hex, same_files and absent, a name is a file of the game folder, or
              with "user:" in front, of the player's own folder)
  read_only   true: the game folder has no write permission during the run (its files are written
              into the player's own folder, XDG_DATA_HOME/quillmark/game/)

Set QM_UPDATE_EXPECTED=1 to write the observed trace and screenshots as the new expectations.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib


def read_png_rgb(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG into (width, height, bytes of RGB rows)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB(A) non-interlaced PNG files are compared")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = prev[i]
            corner = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line) if channels == 3 else bytes(b for j, b in enumerate(line) if j % 4 != 3))
        prev = line
    return width, height, b"".join(rows)


def compare_trace(expected_path, observed_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = [json.loads(line) for line in f if line.strip()]
    observed = []
    if os.path.exists(observed_path):
        with open(observed_path, encoding="utf-8") as f:
            observed = [json.loads(line) for line in f if line.strip()]
    for i, (want, got) in enumerate(zip(expected, observed)):
        if want != got:
            return f"trace line {i + 1} differs:\n  expected {json.dumps(want)}\n  observed {json.dumps(got)}"
    if len(expected) != len(observed):
        extra = observed[len(expected):] or expected[len(observed):]
        which = "observed" if len(observed) > len(expected) else "expected"
        return (f"trace has {len(observed)} lines, expected {len(expected)}; first extra {which} line: "
                f"{json.dumps(extra[0])}")
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--case", required=True)
    parser.add_argument("--work", required=True)
    opts = parser.parse_args()

    with open(os.path.join(opts.case, "case.json"), encoding="utf-8") as f:
        case = json.load(f)
    update = os.environ.get("QM_UPDATE_EXPECTED") == "1"

    shutil.rmtree(opts.work, ignore_errors=True)
    os.makedirs(opts.work)
    game_source = opts.demo if case.get("game", "game") == "demo" else os.path.join(opts.case, case.get("game", "game"))
    game = os.path.join(opts.work, "game")
    shutil.copytree(game_source, game, symlinks=True)
    if case.get("archives") == "demo":
        shutil.copytree(os.path.join(opts.demo, "data"), os.path.join(game, "data"), dirs_exist_ok=True)
    for name in case.get("remove", []):
        path = os.path.join(game, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    for name, hex_bytes in case.get("seed_hex", {}).items():
        with open(os.path.join(game, name), "wb") as f:
            f.write(bytes.fromhex("".join(hex_bytes.split())))
    env = dict(os.environ)
    env["XDG_CACHE_HOME"] = os.path.join(opts.work, "cache")
    env["XDG_DATA_HOME"] = os.path.join(opts.work, "data")
    env["PATH"] = opts.tools + os.pathsep + env.get("PATH", "")
    user = os.path.join(env["XDG_DATA_HOME"], "quillmark", "game")

    def located(name):
        return os.path.join(user, name[5:]) if name.startswith("user:") else os.path.join(game, name)

    if "generate" in case:
        made = subprocess.run([sys.executable, os.path.join(opts.case, case["generate"])], cwd=game, env=env,
                              capture_output=True, text=True)
        if made.returncode != 0:
            print(f"{case['generate']} failed:\n{made.stdout}{made.stderr}")
            return 1

    trace = os.path.join(opts.work, "trace.jsonl")
    command = [opts.program, "--headless", "--fixed-step", str(case.get("step", 20)),
               "--frames", str(case.get("frames", 50)), "--trace", trace]
    if "input" in case:
        command += ["--input", os.path.join(opts.case, case["input"])]
    shots = {}
    for frame in list(case.get("screenshots", {})) + [str(n) for n in case.get("unreached", [])]:
        shots[frame] = os.path.join(opts.work, f"frame-{frame}.png")
        command += ["--screenshot", f"{frame}:{shots[frame]}"]
    command += case.get("args", [])
    command.append(game)

    mode = os.stat(game).st_mode
    if case.get("read_only"):
        os.chmod(game, mode & ~0o222)
    try:
        result = subprocess.run(command, cwd=opts.work, env=env, capture_output=True,
                                timeout=case.get("timeout", 120))
    finally:
        os.chmod(game, mode)
    stderr = result.stderr.decode("utf-8", "replace")
    failures = []

    want_status = case.get("status", 0)
    if result.returncode != want_status:
        failures.append(f"exit status {result.returncode}, expected {want_status}")
    for needle in case.get("stderr", []):
        if needle not in stderr:
            failures.append(f"standard error lacks {needle!r}")
    for needle in case.get("stderr_absent", []):
        if needle in stderr:
            failures.append(f"standard error holds {needle!r}")
    if "trace" in case:
        expected = os.path.join(opts.case, case["trace"])
        if not os.path.exists(trace):
            failures.append("no trace file was written")
        elif update:
            shutil.copyfile(trace, expected)
        else:
            problem = compare_trace(expected, trace)
            if problem:
                failures.append(problem)
    for frame, expected_name in case.get("screenshots", {}).items():
        expected = os.path.join(opts.case, expected_name)
        if not os.path.exists(shots[frame]):
            failures.append(f"no screenshot of frame {frame} was written")
            continue
        if update:
            shutil.copyfile(shots[frame], expected)
            continue
        want, got = read_png_rgb(expected), read_png_rgb(shots[frame])
        if want != got:
            if want[:2] != got[:2]:
                failures.append(f"screenshot of frame {frame} is {got[0]}x{got[1]}, expected {want[0]}x{want[1]}")
            else:
                width, pixels = want[0], [i // 3 for i in range(len(want[2])) if want[2][i] != got[2][i]]
                first = pixels[0]
                failures.append(f"screenshot of frame {frame} differs in {len(set(pixels))} pixels, first at "
                                f"({first % width}, {first // width}); observed picture kept at {shots[frame]}")
    for frame in case.get("unreached", []):
        if os.path.exists(shots[str(frame)]):
            failures.append(f"a screenshot of frame {frame} was written, but the run should have ended before it")
        elif f"frame {frame} was never reached" not in stderr:
            failures.append(f"standard error does not say that frame {frame} was never reached")
    for name, expected_name in case.get("files", {}).items():
        path = located(name)
        with open(os.path.join(opts.case, expected_name), "rb") as f:
            want = f.read()
        if not os.path.exists(path):
            failures.append(f"the run left no file {name}")
        elif open(path, "rb").read() != want:
            failures.append(f"file {name} differs from {expected_name}")

    for name, hex_bytes in case.get("files_hex", {}).items():
        path = located(name)
        want = bytes.fromhex("".join(hex_bytes.split()))
        if not os.path.exists(path):
            failures.append(f"the run left no file {name}")
        elif open(path, "rb").read() != want:
            failures.append(f"file {name} holds {open(path, 'rb').read().hex()}, expected {want.hex()}")

    for first, second in case.get("same_files", []):
        missing = [name for name in (first, second) if not os.path.exists(located(name))]
        if missing:
            failures.append(f"the run left no file {missing[0]}")
        elif open(located(first), "rb").read() != open(located(second), "rb").read():
            failures.append(f"files {first} and {second} differ")
    for name in case.get("absent", []):
        if os.path.exists(located(name)):
            failures.append(f"the run left a file {name}")

    if failures:
        print("command:", " ".join(command))
        print("standard error:\n" + stderr)
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
