"""The table of old scripts (cases.py): each runs through the legacy loader and must print what
Python 2 printed (expected.json, written once by make_expected.py under Python 2.7)."""

import json
import os
import unittest

from legacy_support import HERE, captured_stdout, game_folder, load_legacy, write_file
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
                        path = os.path.join(folder, name + ".py")
                        write_file(path, source)
                        with captured_stdout() as output:
                            load_legacy("case_" + name, path, cache_dir)
                        self.assertEqual(output.getvalue(), expected[name])
            finally:
                os.chdir(cwd)


if __name__ == "__main__":
    unittest.main()
