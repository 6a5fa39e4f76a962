#!/usr/bin/env python3
"""Plays the demo game headless for a number of frames of random but seeded input and checks that it
holds up: the run exits with status 0 after the last frame, no sanitizer says anything, and the
resident memory at the end is within 10% of what it was after the first thousand frames.

Run through scripts/soak.sh, which builds the AddressSanitizer build first. The input (moves, clicks of
both buttons, the wheel, keys, the menu with Escape, the window minimised and restored, and every few
thousand frames a game saved into one of the menu's slots and a slot loaded) is written to
WORK/input.txt, so that a failing run can be replayed with `quillmark --input`. It never presses F12,
never closes the window and never clicks the menu's Quit button, which would end the game early. A game
that could not be saved, or a saved game of the run that was refused on loading, fails the run.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

FIXED_STEP_MS = 20  # 50 frames a second of game time: 180000 frames are an hour
MEMORY_FRAME = 1000  # the frame after which the reference size is taken
MEMORY_TOLERANCE = 0.10

# The menu's Quit button (Menu.py, screen coordinates, with a margin): clicks there would end the run.
QUIT_BUTTON = (515, 483, 745, 537)

# Places of the demo worth a click besides random ones, so that the levels change often: Ada's door on
# the street and the front door of the cottage, the chandler, the lamp, the menu's Return and subtitles
# switch.
HOTSPOTS = [(570, 415), (95, 330), (300, 400), (300, 300), (630, 446), (199, 537)]

KEYS = [27, 27, 27, 13, 32, 273, 274, 275, 276, 97, 98, 122, 8, 9, 127, 282]
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")
# What the program says when a save or a load fails: every file the run loads is one it saved itself,
# so either is a fault.
SAVE_FAULT = re.compile(r"quillmark: the (game could not be saved|saved game .* was not loaded)[^\n]*")

# The menu's save slots (Menu.py): the Save and the Load button under each thumbnail, screen
# coordinates of their middles.
SAVE_BUTTONS = [(107, 302), (347, 302), (587, 302)]
LOAD_BUTTONS = [(212, 302), (452, 302), (692, 302)]
SLOT_FILES = ["slot1.sav", "slot2.sav", "slot3.sav"]
# A spot inside the menu's Return button and clear of the street's doors and shop: clicked first, so
# that Escape then opens the menu rather than closing one that random input left open.
MENU_RETURN = (720, 460)
SAVE_EVERY = (1000, 3000)  # frames between two saves, drawn at random


def random_point(rng):
    while True:
        x, y = rng.randrange(800), rng.randrange(600)
        left, top, right, bottom = QUIT_BUTTON
        if not (left <= x <= right and top <= y <= bottom):
            return x, y


# A first tour of every place, before the reference size is taken: levels are kept from their first
# visit and resources once loaded, so memory that a first visit adds later would read as growth.
TOUR = [
    (2, "move 400 300"), (10, "click 400 300"),  # the title: a new game, and its opening movie
    (60, "click 400 300"),  # the movie cut short
    (120, "move 570 415"), (121, "click 570 415"),  # Ada's door: into the cottage
    (330, "move 300 300"), (331, "click 300 300"),  # the lamp goes out
    (370, "click 300 300"),  # and is lit again
    (400, "key 27"), (430, "move 199 537"), (431, "click 199 537"),  # the menu: the subtitles tick
    (440, "click 199 537"),  # twice
    (442, "move 107 302"), (443, "click 107 302"),  # the cottage saved into slot 1
    (446, "move 212 302"), (447, "click 212 302"),  # and loaded back, which closes the menu
    (500, "move 95 330"), (501, "click 95 330"),  # back to the street
    (600, "move 300 400"), (601, "click 300 400"),  # the chandler's oil
    (700, "key 275"), (750, "click 400 300 3"),  # a key the street does not use, the other button
    (800, "click 400 300 3"),
]
TOUR_END = 850


def save_and_load(rng, saved):
    """The menu closed if it was open, opened, the game saved into a slot and a slot loaded (mostly the
    one just saved, now and then an older one): events with their offsets from the first frame."""
    slot = rng.randrange(len(SAVE_BUTTONS))
    saved.add(slot)
    loaded = slot if rng.random() < 0.7 else rng.choice(sorted(saved))
    return [(0, "move %d %d" % MENU_RETURN), (1, "click %d %d" % MENU_RETURN), (6, "key 27"),
            (12, "move %d %d" % SAVE_BUTTONS[slot]), (13, "click %d %d" % SAVE_BUTTONS[slot]),
            (20, "move %d %d" % LOAD_BUTTONS[loaded]), (21, "click %d %d" % LOAD_BUTTONS[loaded])]


def make_input(frames, seed):
    """One line per event, most frames without any: after a tour of every place, as a player moves the
    mouse and now and then clicks or types, and every few thousand frames saves and loads. Returns the
    text, the number of saves and loads and the slots saved into."""
    rng = random.Random(seed)
    lines = [f"# soak input: {frames} frames, seed {seed}"]
    lines += [f"{frame} {event}" for frame, event in TOUR if frame <= frames]
    minimised_until = 0
    aimed = None  # a hotspot the pointer moved to, clicked on the next frame
    saved = {0}  # the slots saved into (the tour saves into the first)
    rounds = 1
    next_save = TOUR_END + rng.randrange(*SAVE_EVERY)
    busy_until = 0  # the last frame of a save and load under way
    for frame in range(TOUR_END + 1, frames + 1):
        if frame <= busy_until:
            continue
        if aimed:
            lines.append("%d click %d %d" % ((frame,) + aimed))
            aimed = None
            continue
        if minimised_until:
            if frame >= minimised_until:
                lines.append(f"{frame} restore")
                minimised_until = 0
            continue
        if frame >= next_save and frame + 30 <= frames:
            events = save_and_load(rng, saved)
            lines += [f"{frame + offset} {event}" for offset, event in events]
            busy_until = frame + events[-1][0] + 8
            rounds += 1
            next_save = frame + rng.randrange(*SAVE_EVERY)
            continue
        roll = rng.random()
        if roll < 0.25:
            lines.append("%d move %d %d" % ((frame,) + random_point(rng)))
        elif roll < 0.29:
            x, y = random_point(rng)
            button = 1 if rng.random() < 0.85 else 3
            lines.append(f"{frame} click {x} {y} {button}")
        elif roll < 0.30:
            x, y = random_point(rng)
            lines.append(f"{frame} down {x} {y} {rng.choice((4, 5))}")
        elif roll < 0.31:
            lines.append(f"{frame} key {rng.choice(KEYS)}")
        elif roll < 0.3102:
            lines.append(f"{frame} minimize")
            minimised_until = frame + rng.randrange(2, 50)
        elif roll < 0.3202:
            aimed = rng.choice(HOTSPOTS)
            lines.append("%d move %d %d" % ((frame,) + aimed))
    if frames < TOUR_END:
        rounds, saved = 0, set()
    return "\n".join(lines) + "\n", rounds, saved


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return None


def sample_when_written(process, path):
    """Resident memory of the process when `path` (a screenshot after a given frame) appears; the
    process is stopped while it is read."""
    while process.poll() is None:
        if os.path.exists(path):
            try:
                os.kill(process.pid, signal.SIGSTOP)
                return resident_kib(process.pid)
            except (ProcessLookupError, FileNotFoundError):
                return None
            finally:
                try:
                    os.kill(process.pid, signal.SIGCONT)
                except ProcessLookupError:
                    pass
        time.sleep(0.002)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--game", required=True, help="the built demo game folder")
    parser.add_argument("--work", required=True, help="a scratch folder (emptied first)")
    parser.add_argument("--frames", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    game = os.path.join(args.work, "game")
    shutil.copytree(args.game, game)
    input_path = os.path.join(args.work, "input.txt")
    with open(input_path, "w") as f:
        text, rounds, slots = make_input(args.frames, args.seed)
        f.write(text)
    first_shot = os.path.join(args.work, f"frame{MEMORY_FRAME}.png")
    last_frame = args.frames - 1
    last_shot = os.path.join(args.work, f"frame{last_frame}.png")
    check_memory = last_frame > MEMORY_FRAME

    command = [args.program, "--headless", "--fixed-step", str(FIXED_STEP_MS), "--frames", str(args.frames),
               "--input", input_path]
    if check_memory:
        command += ["--screenshot", f"{MEMORY_FRAME}:{first_shot}", "--screenshot", f"{last_frame}:{last_shot}"]
    command.append(game)
    env = dict(os.environ)
    # A small quarantine: freed memory is held back only briefly, so that resident memory shows what
    # the game keeps rather than what the sanitizer has not yet handed out again.
    env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0:quarantine_size_mb=16:thread_local_quarantine_size_kb=64"
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    stderr_path = os.path.join(args.work, "stderr.txt")
    started = time.monotonic()
    with open(stderr_path, "wb") as stderr:
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=stderr, env=env)
        reference = sample_when_written(process, first_shot) if check_memory else None
        final = sample_when_written(process, last_shot) if check_memory else None
        status = process.wait()
    seconds = time.monotonic() - started
    with open(stderr_path, "rb") as f:
        errors = f.read().decode("utf-8", "replace")

    faults = []
    if status != 0:
        faults.append(f"exit status {status}")
    if SANITIZER_REPORT.search(errors):
        faults.append("a sanitizer report")
    faults += [match.group(0) for match in SAVE_FAULT.finditer(errors)][:3]
    faults += [f"no game was saved into {SLOT_FILES[slot]}" for slot in sorted(slots)
               if not os.path.exists(os.path.join(game, SLOT_FILES[slot]))]
    if check_memory:
        if reference is None or final is None:
            faults.append("the game ended before its last frame")
        elif final > reference * (1 + MEMORY_TOLERANCE):
            faults.append(f"resident memory grew from {reference} KiB to {final} KiB")
    memory = (f"; resident memory {reference / 1024:.1f} MiB after frame {MEMORY_FRAME}, "
              f"{final / 1024:.1f} MiB after frame {last_frame} ({(final - reference) * 100 / reference:+.1f}%)"
              if reference and final else "")
    print(f"soak: {args.frames} frames (seed {args.seed}) in {seconds:.0f} s, {rounds} saves and loads, "
          f"exit status {status}{memory}")
    if faults:
        sys.stderr.write(errors[-20000:])
        print("soak: FAILED: " + "; ".join(faults) + f" (input and output in {args.work})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
