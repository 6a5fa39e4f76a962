"""The translation cache: a hit runs the same code as a translation without importing the
translator; anything that changes the translation (the script's bytes, the translator version, the
fissix release, the translation's sources) misses; a damaged entry or a folder that cannot be
written costs only a translation."""

import contextlib
import glob
import importlib
import importlib.util
import json
import marshal
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from legacy_support import PYTHON_DIR, game_folder, write_file

from quillmark_legacy.translator import translate_source

# Imports one script in a fresh interpreter and tells what it printed, whether the translator was
# imported, and the code it ran.
IMPORT_IN_FRESH_INTERPRETER = r"""
import importlib.util, io, json, marshal, sys
sys.path[0:0] = sys.argv[1].split(":")
name, path, cache_dir, version = sys.argv[2:6]
import quillmark_legacy, quillmark_legacy.cache
if version:
    quillmark_legacy.cache.TRANSLATOR_VERSION = version.encode()
loader = quillmark_legacy.LegacyLoader(name, path, cache_dir or None)
found_module = importlib.util.spec_from_file_location(name, path, loader=loader)
module = importlib.util.module_from_spec(found_module)
sys.stdout = io.StringIO()
found_module.loader.exec_module(module)
output, sys.stdout = sys.stdout.getvalue(), sys.__stdout__
translated = "quillmark_legacy.translator" in sys.modules or any(m.startswith("fissix") for m in sys.modules)
print(json.dumps({"translated": translated, "output": output,
                  "globals": sorted(k for k in vars(module) if not k.startswith("__")),
                  "code": marshal.dumps(loader.get_code()).hex()}))
"""

SCRIPT = b"""\
import string
LAMPS = 3
def describe(n):
\treturn string.join(map(str, [n, n / 2]), "/")
print describe(LAMPS), "\\xe9"
"""


def import_fresh(path, cache_dir, version="", environment=None, search_path=(PYTHON_DIR,)):
    result = subprocess.run(
        [sys.executable, "-X", "no_debug_ranges", "-c", IMPORT_IN_FRESH_INTERPRETER, ":".join(search_path),
         "level1", path, cache_dir or "", version],
        capture_output=True, text=True, check=True, env=environment)
    return json.loads(result.stdout)


@contextlib.contextmanager
def changed_translators():
    """Search paths for a fresh interpreter under which the same translator differs: a fissix that
    declares another release, and the runtime's sources with one translation module edited."""
    root = tempfile.mkdtemp(prefix="qm-translators-")
    try:
        fissix = os.path.join(root, "fissix-release", "fissix")
        shutil.copytree(importlib.util.find_spec("fissix").submodule_search_locations[0], fissix,
                        ignore=shutil.ignore_patterns("__pycache__"))
        write_file(os.path.join(fissix, "__version__.py"), b'__version__ = "99.0"\n')
        edited = os.path.join(root, "edited-sources")
        shutil.copytree(PYTHON_DIR, edited, ignore=shutil.ignore_patterns("__pycache__"))
        with open(os.path.join(edited, "quillmark_legacy", "astpass.py"), "ab") as handle:
            handle.write(b"# an edit\n")
        yield {"": (PYTHON_DIR,), "fissix": (PYTHON_DIR, os.path.dirname(fissix)), "sources": (edited,)}
    finally:
        shutil.rmtree(root)


class TranslationCache(unittest.TestCase):
    def test_hits_and_misses(self):
        with game_folder() as (folder, cache_dir), changed_translators() as search_paths:
            path = os.path.join(folder, "level1.py")
            changed = SCRIPT.replace(b"LAMPS = 3", b"LAMPS = 5")
            # (script, translator version, search path, translated?, entries afterwards)
            runs = [
                (SCRIPT, "", "", True, 1),
                (SCRIPT, "", "", False, 1),
                (changed, "", "", True, 2),
                (SCRIPT, "", "", False, 2),
                (SCRIPT, "another translator", "", True, 3),
                (SCRIPT, "", "fissix", True, 4),
                (SCRIPT, "", "sources", True, 5),
                (SCRIPT, "", "", False, 5),
            ]
            for step, (source, version, search_path, translated, entries) in enumerate(runs):
                with self.subTest(step=step):
                    write_file(path, source)
                    run = import_fresh(path, cache_dir, version, search_path=search_paths[search_path])
                    self.assertEqual(run["translated"], translated)
                    self.assertEqual(run["output"], "%d/%d \xe9\n" % ((5, 2) if source is changed else (3, 1)))
                    self.assertEqual(run["globals"], ["LAMPS", "describe", "string"])
                    fresh = translate_source(source.decode("latin-1"), path)
                    self.assertEqual(marshal.loads(bytes.fromhex(run["code"])), fresh)
                    self.assertEqual(len(glob.glob(os.path.join(cache_dir, "*.qmc"))), entries)
            self.assertEqual(glob.glob(os.path.join(cache_dir, ".tmp-*")), [])

    def test_default_folder_follows_xdg_cache_home(self):
        with game_folder({"level1.py": SCRIPT}) as (folder, cache_dir):
            environment = dict(os.environ, XDG_CACHE_HOME=cache_dir)
            import_fresh(os.path.join(folder, "level1.py"), "", environment=environment)
            self.assertEqual(len(glob.glob(os.path.join(cache_dir, "quillmark", "*.qmc"))), 1)

    def test_damaged_entry_is_translated_again_and_replaced(self):
        with game_folder({"level1.py": SCRIPT}) as (folder, cache_dir):
            path = os.path.join(folder, "level1.py")
            import_fresh(path, cache_dir)
            (entry,) = glob.glob(os.path.join(cache_dir, "*.qmc"))
            with open(entry, "rb") as handle:
                data = handle.read()
            for damage in (data[: len(data) // 2], b"QMLC" + b"\0" * 40, b""):
                with self.subTest(size=len(damage)):
                    write_file(entry, damage)
                    self.assertTrue(import_fresh(path, cache_dir)["translated"])
                    self.assertFalse(import_fresh(path, cache_dir)["translated"])

    def test_unwritable_folder_still_imports(self):
        with game_folder({"level1.py": SCRIPT}) as (folder, cache_dir):
            write_file(cache_dir, b"a file where the cache folder should be")
            for _ in range(2):
                self.assertTrue(import_fresh(os.path.join(folder, "level1.py"), cache_dir)["translated"])


class Reload(unittest.TestCase):
    def test_reload_runs_the_new_source_in_the_same_module(self):
        with game_folder({"level1.py": b"count = 1\ndef value():\n    return count / 2\n"}) as (folder, _):
            module = __import__("level1")
            write_file(os.path.join(folder, "level1.py"), b"count = 7\ndef value():\n    return count / 2\n# new\n")
            reloaded = importlib.reload(module)
            self.assertIs(reloaded, module)
            self.assertEqual((module.count, module.value()), (7, 3))
            self.assertNotIn("__qm_div__", vars(module))
            import linecache

            self.assertEqual(linecache.getline(module.__file__, 4), "# new\n")


if __name__ == "__main__":
    unittest.main()
