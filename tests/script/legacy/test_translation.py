"""The table of old scripts (cases.py): each is imported from a game folder through the game's
finder in legacy mode and must print what Python 2 printed (expected.json, written once by
make_expected.py under Python 2.7)."""

import importlib
import json
import os
import unittest

from legacy_support import HERE, captured_stdout, game_folder, write_file
from cases import CASES


class TranslationTable(unittest.TestCase):
    def test_every_script_prints_what_python2_printed(self):
        with open(os.path.join(HERE, "expected.json"), encoding="ascii") as handle:
            expected = json.load(handle)
        self.assertEqual(sorted(expected), sorted(name for name, _, _ in CASES))
        with game_folder() as (folder, cache_dir):
            cwd = os.getcwd()
            os.chdir(folder)
            try:
                for name, source, _ in CASES:
                    with self.subTest(script=name):
                        write_file(os.path.join(folder, "case_" + name + ".py"), source)
                        with captured_stdout() as output:
                            module = importlib.import_module("case_" + name)
                        self.assertEqual(type(module.__loader__).__name__, "LegacyLoader")
                        self.assertEqual(output.getvalue(), expected[name])
            finally:
                os.chdir(cwd)


if __name__ == "__main__":
    unittest.main()
