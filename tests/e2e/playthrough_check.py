#!/usr/bin/env python3
"""Plays the demo game from the title to the ending with demo/playthrough.txt and checks the run.

The run is the real program, headless, under --fixed-step 20, on a copy of the built demo game. Its
trace must show:
  - a clean end: exit status 0, the game's own Exit as the last engine call, no script error;
  - every function of the module `engine` called at least once (the names are read from the engine's
    method table in src/script/EngineModule.cpp);
  - a game saved from the menu and loaded again that carries on where it was saved: the load brings
    back the level it was saved in (its "OnLoad" runs, and the next level change is the way out of it
    that the game took after the save),
    takes away what was found after the save (it is found again) and keeps what was found before it
    (used up later without being found again);
  - the ending reached: `NewGame` brings back the title, and the new game starts in the street without
    the intro movie.
With --picture FRAME:FILE the run's picture of that frame must equal FILE pixel for pixel (the lamp room
and the ending; QM_UPDATE_EXPECTED=1 writes them instead); with --shot FRAME:FILE it only writes the
picture (to make pictures for the docs).
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time

from run_case import read_png_rgb


def engine_function_names(table_source):
    with open(table_source, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("kEngineFunctions[] = {"):]
    body = body[:body.index("};")]
    return re.findall(r'\{"(\w+)", ', body)


def engine_calls(trace, name):
    return [i for i, line in enumerate(trace) if line.get("engine") == name]


def check(trace, names):
    failures = []

    def first_after(index, predicate):
        for i in range(index + 1, len(trace)):
            if predicate(trace[i]):
                return i
        return None

    errors = [line for line in trace if line.get("error")]
    if errors:
        failures.append(f"a script function raised: {json.dumps(errors[0])}")
    called = {line["engine"] for line in trace if "engine" in line}
    missing = [name for name in names if name not in called]
    if missing:
        failures.append(f"{len(missing)} engine functions were never called: {', '.join(missing)}")
    engine_lines = [line for line in trace if "engine" in line]
    if not engine_lines or engine_lines[-1]["engine"] != "Exit":
        failures.append("the run did not end with the game's Exit")

    def gives(line, tool):
        return line.get("engine") == "Addtol" and line["args"] == [tool]

    # The saved game, loaded again.
    saves, loads = engine_calls(trace, "Save"), engine_calls(trace, "Load")
    loaded = [i for i in loads if saves and saves[0] < i and trace[i]["args"] == trace[saves[0]]["args"]]
    if not saves or not loaded:
        failures.append("no game was saved and then loaded from the same slot")
    else:
        save, load = saves[0], loaded[0]
        # A call's own line follows the engine calls it made: the menu's click that loaded is passed over.
        resumed = first_after(load, lambda line: "call" in line and not line.get("missing")
                              and line["frame"] > trace[load]["frame"])
        if resumed is None or trace[resumed]["call"] != "OnLoad":
            failures.append("the loaded game's level did not run its OnLoad first")
        # The play-through leaves the level it saved in, plays on, and loads: the loaded game leaves that
        # level again the same way.
        left = first_after(save, lambda line: line.get("engine") == "LoadLevel")
        leaving = first_after(load, lambda line: line.get("engine") == "LoadLevel")
        if left is None or left > load or leaving is None or trace[leaving]["args"] != trace[left]["args"]:
            failures.append("the loaded game did not go on from the level it was saved in: its first level "
                            f"change is {json.dumps(trace[leaving]) if leaving else 'none'}, after the save "
                            f"{json.dumps(trace[left]) if left else 'none'}")
        before = {line["args"][0] for line in trace[:save] if line.get("engine") == "Addtol"}
        between = {line["args"][0] for line in trace[save:load] if line.get("engine") == "Addtol"}
        after = {line["args"][0] for line in trace[load:] if line.get("engine") == "Addtol"}
        used_after = {line["args"][0] for line in trace[load:] if line.get("engine") == "Remtol"}
        if not between or not between <= after:
            failures.append(f"what was found after the save ({sorted(between)}) was not found again after the load")
        if not before or before & after or not before <= used_after:
            failures.append(f"what was found before the save ({sorted(before)}) was not kept by the load "
                            f"(found again: {sorted(before & after)}, used up: {sorted(used_after)})")

    # The ending, and the new game after it.
    endings = engine_calls(trace, "NewGame")
    if not endings:
        failures.append("the ending was never reached (no NewGame)")
    else:
        title = first_after(endings[0], lambda line: line.get("call") == "Start")
        street = first_after(endings[0], lambda line: line.get("engine") == "LoadLevel")
        if title is None:
            failures.append("the title did not start again after the ending")
        elif street is None or trace[street]["args"] != ["harbour", "start"]:
            failures.append("no new game started after the ending")
        else:
            movie = first_after(endings[0], lambda line: line.get("engine") == "StartAvi")
            if movie is not None and movie < street:
                failures.append("the new game after the ending played the intro movie again")
            if first_after(street, lambda line: line.get("call") == "Start") is None:
                failures.append("the street of the new game never started")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--engine-table", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--frames", type=int, default=5000)
    parser.add_argument("--shot", action="append", default=[], help="FRAME:FILE")
    parser.add_argument("--picture", action="append", default=[], help="FRAME:EXPECTED_FILE")
    opts = parser.parse_args()

    names = engine_function_names(opts.engine_table)
    if len(names) != 77:
        print(f"FAIL: read {len(names)} engine functions from {opts.engine_table}, expected 77")
        return 1

    shutil.rmtree(opts.work, ignore_errors=True)
    game = os.path.join(opts.work, "game")
    shutil.copytree(opts.demo, game, symlinks=True)
    env = dict(os.environ)
    env["XDG_CACHE_HOME"] = os.path.join(opts.work, "cache")
    env["XDG_DATA_HOME"] = os.path.join(opts.work, "data")
    trace_path = os.path.join(opts.work, "trace.jsonl")
    command = [os.path.abspath(opts.program), "--headless", "--fixed-step", "20", "--frames", str(opts.frames),
               "--trace", trace_path, "--input", os.path.abspath(opts.input)]
    for shot in opts.shot:
        frame, path = shot.split(":", 1)
        command += ["--screenshot", f"{frame}:{os.path.abspath(path)}"]
    pictures = []
    for picture in opts.picture:
        frame, expected = picture.split(":", 1)
        observed = os.path.join(opts.work, f"frame-{frame}.png")
        pictures.append((frame, os.path.abspath(expected), observed))
        command += ["--screenshot", f"{frame}:{observed}"]
    command.append(game)
    started = time.monotonic()
    result = subprocess.run(command, cwd=opts.work, env=env, capture_output=True, timeout=600)
    seconds = time.monotonic() - started
    stderr = result.stderr.decode("utf-8", "replace")

    failures = []
    if result.returncode != 0:
        failures.append(f"exit status {result.returncode}, expected 0")
    trace = []
    if os.path.exists(trace_path):
        with open(trace_path, encoding="utf-8") as f:
            trace = [json.loads(line) for line in f if line.strip()]
    if not trace:
        failures.append("no trace was written")
    else:
        failures += check(trace, names)
    for frame, expected, observed in pictures:
        if not os.path.exists(observed):
            failures.append(f"no picture of frame {frame} was written")
        elif os.environ.get("QM_UPDATE_EXPECTED") == "1":
            shutil.copyfile(observed, expected)
        elif read_png_rgb(expected) != read_png_rgb(observed):
            failures.append(f"the picture of frame {frame} differs from {expected}; observed picture kept at {observed}")
    if failures:
        print("command:", " ".join(command))
        print("standard error:\n" + stderr)
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    print(f"ok: {trace[-1]['frame']} frames in {seconds:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
