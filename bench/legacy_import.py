"""Cold and warm import of a generated 5000-line legacy game module.

Cold: the translation cache is empty, so the import loads the translator and translates.
Warm: the same import again, a cache hit. Every import runs in a fresh interpreter (Debian's
python3.11, the one the runtime embeds), as a game start would; each figure is the median of
several runs. Run: /usr/bin/python3.11 bench/legacy_import.py [--lines N] [--runs N]

With --against DIR (the src/script/python folder of another checkout, an older one say) the warm
import of this tree and of DIR run alternately, each in a fresh interpreter with its own warm
cache, and the figure is the median ratio of the pairs: on a shared machine the absolute times move
by half between runs, a side-by-side ratio far less.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON_DIR = os.path.normpath(os.path.join(HERE, "..", "src", "script", "python"))

# One block of an old game script: 25 lines using the idioms the translator rewrites.
BLOCK = '''\
class Door%(n)d:
\tdef __init__(self, name, width):
\t\tself.name = name
\t\tself.width = width
\tdef __cmp__(self, other):
\t\treturn cmp(self.width, other.width)
def Click_door%(n)d(x, y):
    global opened
    if x <> y and x / 2 > 3:
        print "door", x, y,
        print >>log, string.upper("door%(n)d")
    items = state.keys()
    items.sort(lambda a, b: cmp(b, a))
    if state.has_key("lamp%(n)d"):
        return `x` + string.join(map(str, items), ",")
    try:
        opened = opened + 1
    except NameError, e:
        raise ValueError, "door%(n)d"
    for k, v in state.iteritems():
        if v < None or k > 0:
            total = round(v / 3.0, 2)
    return string.strip("  %%d  " %% (x / y))
'''

HEADER = '''\
# -*- coding: cp1251 -*-
import string, StringIO
log = StringIO.StringIO()
state = {"lamp": 1, "oil": 0L}
opened = 0
'''

RUN = r"""
import importlib.util, json, sys, time
sys.path.insert(0, sys.argv[1])
start = time.perf_counter()
import quillmark_legacy


def load(name, path, cache_dir):
    loader = quillmark_legacy.LegacyLoader(name, path, cache_dir)
    found_module = importlib.util.spec_from_file_location(name, path, loader=loader)
    module = importlib.util.module_from_spec(found_module)
    found_module.loader.exec_module(module)


path, first_path, cache_dir = sys.argv[2:5]
# The cache key's translator part (fissix's version, a digest of the translation's sources) is
# worked out once per run; timed here on its own, it is part of the setup figure.
identity_start = time.perf_counter()
quillmark_legacy.cache.translator_identity()
identity_ms = (time.perf_counter() - identity_start) * 1e3
# The first legacy module of a run also loads the runtime helpers and linecache.
load("level_first", first_path, cache_dir)
setup = time.perf_counter()
load("level_bench", path, cache_dir)
done = time.perf_counter()
print(json.dumps({"setup_ms": (setup - start) * 1e3, "import_ms": (done - setup) * 1e3,
                  "identity_ms": identity_ms, "translated": "quillmark_legacy.translator" in sys.modules}))
"""


def generate(lines):
    blocks = max(1, (lines - HEADER.count("\n")) // BLOCK.count("\n"))
    return HEADER + "".join(BLOCK % {"n": n} for n in range(blocks))


def run_once(path, first_path, cache_dir, python_dir=PYTHON_DIR):
    result = subprocess.run([sys.executable, "-X", "no_debug_ranges", "-c", RUN, python_dir, path, first_path,
                             cache_dir],
                            capture_output=True, text=True, check=True)
    return json.loads(result.stdout)


def compare(path, first_path, root, other_dir, pairs):
    """Warm imports of this tree and of other_dir, alternately; prints the median pair ratio."""
    trees = {"this tree": PYTHON_DIR, "other": os.path.abspath(other_dir)}
    caches = {name: os.path.join(root, "pair-cache-%d" % index) for index, name in enumerate(trees)}
    for name, python_dir in trees.items():
        run_once(path, first_path, caches[name], python_dir)  # fills the cache
    times = {name: [] for name in trees}
    ratios = []
    for index in range(pairs):
        order = list(trees) if index % 2 == 0 else list(reversed(list(trees)))
        pair = {}
        for name in order:
            result = run_once(path, first_path, caches[name], trees[name])
            assert not result["translated"]
            pair[name] = result["import_ms"]
            times[name].append(result["import_ms"])
        ratios.append(pair["this tree"] / pair["other"])
    print("warm import against %s, %d pairs:" % (trees["other"], pairs))
    for name in trees:
        print("  %-9s median %.2f ms, best %.2f ms" % (name, statistics.median(times[name]), min(times[name])))
    print("  this tree / other: median of the pair ratios %.3f" % statistics.median(ratios))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lines", type=int, default=5000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--against", metavar="DIR", help="src/script/python of another checkout")
    parser.add_argument("--pairs", type=int, default=41, help="pairs of warm imports with --against")
    arguments = parser.parse_args()
    root = tempfile.mkdtemp(prefix="qm-bench-")
    try:
        path = os.path.join(root, "level_bench.py")
        source = generate(arguments.lines)
        with open(path, "wb") as handle:
            handle.write(source.encode("latin-1"))
        lines = source.count("\n")
        first_path = os.path.join(root, "level_first.py")
        with open(first_path, "wb") as handle:
            handle.write(b"half = 1 / 2\n")
        if arguments.against:
            compare(path, first_path, root, arguments.against, arguments.pairs)
            return
        cold, warm, second_runs = [], [], []
        for index in range(arguments.runs):
            cache_dir = os.path.join(root, "cache%d" % index)
            first = run_once(path, first_path, cache_dir)
            second = run_once(path, first_path, cache_dir)
            assert first["translated"] and not second["translated"]
            cold.append(first)
            warm.append(second)
            second_runs.append(second)
        cold_ms = statistics.median(run["import_ms"] for run in cold)
        warm = sorted(run["import_ms"] for run in warm)
        warm_ms, warm_best = statistics.median(warm), warm[0]
        setup_ms = statistics.median(run["setup_ms"] for run in second_runs)
        identity_ms = statistics.median(run["identity_ms"] for run in second_runs)
        print("legacy module of %d lines, %d fresh interpreters each" % (lines, arguments.runs))
        print("  cold import (translation), median: %9.1f ms" % cold_ms)
        print("  warm import (cache hit), median:   %9.2f ms = %.2f ms per 1000 lines (goal: under 5)"
              % (warm_ms, warm_ms * 1000 / lines))
        print("  warm import (cache hit), best:     %9.2f ms = %.2f ms per 1000 lines"
              % (warm_best, warm_best * 1000 / lines))
        print("  once per run (package, helpers, first small module), median: %.2f ms" % setup_ms)
        print("    of which the cache key's translator part, median: %.2f ms" % identity_ms)
        print("  cold / warm: %.0fx" % (cold_ms / warm_ms))
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
