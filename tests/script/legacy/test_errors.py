"""Script errors are reported at the script's own file, line and text, with no frame of the
loader or of the runtime helpers that translated code calls."""

import os
import sys
import traceback
import unittest

from legacy_support import PACKAGE_DIR, game_folder, load_legacy

import quillmark_legacy


def frames(exc):
    return traceback.extract_tb(exc.__traceback__)


def raised(kind, function, *args):
    """The exception that function raised, with its whole traceback (assertRaises drops it)."""
    try:
        function(*args)
    except kind as error:
        return error
    raise AssertionError("%s not raised" % kind.__name__)


class SyntaxErrors(unittest.TestCase):
    # (what is wrong, source, line of the error). The second and third need the line map: the
    # fixers add a line for every tuple parameter, and the error is found after translation.
    CASES = [
        ("bad token", b"x = 1\nprint 'a'\ny = = 2\n", 3),
        ("found after translation", b"def f(a, (b, c)):\n    return b\ndef g(x, x):\n    pass\n", 3),
        ("return outside function", b"def f((a, b)):\n    pass\n\nreturn 5\n", 4),
        ("bad dedent among tabs", b"if 1:\n\tx = 1\n    y = 2\n", 3),
        ("unclosed bracket, found at the end", b"x = [1,\n     2\n", 3),
        ("8-bit text on the line", b"# \xe9\ns = '\xe0\xe1' +\n", 2),
    ]

    def test_error_names_original_file_line_and_text(self):
        for what, source, line in self.CASES:
            with self.subTest(what), game_folder({"broken.py": source}) as (folder, _):
                error = raised(SyntaxError, __import__, "broken")
                self.assertEqual(error.filename, os.path.join(folder, "broken.py"))
                self.assertEqual(error.lineno, line)
                original = source.decode("latin-1").split("\n")[line - 1]
                self.assertEqual(error.text.rstrip("\n"), original)
                # The import system trims its frames and ours: only the importing frame is left.
                self.assertEqual([frame.name for frame in frames(error)], ["raised"])

    def test_get_code_raises_the_same_error(self):
        with game_folder({"broken.py": b"x = 1\ny = = 2\n"}) as (folder, cache_dir):
            loader = quillmark_legacy.LegacyLoader("broken", os.path.join(folder, "broken.py"), cache_dir)
            with self.assertRaises(SyntaxError) as caught:
                loader.get_code("broken")
            self.assertEqual(caught.exception.lineno, 2)


RUNTIME_SCRIPT = b"""\
# -*- coding: cp1251 -*-
import traceback, string
def divide(n):
\treturn n / 0          # \xe4\xe5\xeb\xe5\xed\xe8\xe5
def by_cmp(a, b):
    return cmp(a.missing, b)
def sort_them():
    items = [3, 1]
    items.sort(by_cmp)
def exec_it():
    exec "x = 1\\ny = x / 0"
def old_raise():
    raise "no lamp", 3
def compare():
    class Angry:
        def __cmp__(self, other):
            raise ValueError, "cannot compare"
    return Angry() < 1
def Handle_Error(tb):
    return string.join(traceback.format_tb(tb), "")
"""


class RuntimeErrors(unittest.TestCase):
    # (function, exception type, line of the script's innermost frame). Each error starts inside
    # a helper (division, sort, exec, raise of a string, ordering) or in a script frame that a
    # helper called.
    CASES = [
        ("divide", ZeroDivisionError, 4),
        ("sort_them", AttributeError, 6),
        ("exec_it", ZeroDivisionError, 2),
        ("old_raise", BaseException, 13),
        ("compare", ValueError, 17),
    ]

    def test_traceback_shows_script_lines_and_no_helper_frame(self):
        with game_folder({"level1.py": RUNTIME_SCRIPT}) as (folder, _):
            path = os.path.join(folder, "level1.py")
            module = __import__("level1")
            for name, kind, line in self.CASES:
                with self.subTest(name):
                    function = module.__dict__[name]
                    caught = raised(kind, function, 1) if name == "divide" else raised(kind, function)
                    # What the script host does with an error before it reports it.
                    quillmark_legacy.clean_exception(caught)
                    entries = frames(caught)
                    self.assertEqual([e for e in entries if e.filename.startswith(PACKAGE_DIR)], [])
                    self.assertEqual(entries[-1].lineno, line)
                    self.assertEqual(entries[-1].filename, "<string>" if name == "exec_it" else path)
                    self.assertEqual(entries[0].name, "raised")

    def test_source_lines_come_from_the_latin1_text(self):
        with game_folder({"level1.py": RUNTIME_SCRIPT}) as (folder, _):
            module = __import__("level1")
            try:
                module.divide(1)
            except ZeroDivisionError as error:
                # The game's own error handler formats the traceback with the old traceback module.
                report = module.Handle_Error(error.__traceback__)
            self.assertIn('line 4, in divide\n    return n / 0          # \xe4\xe5\xeb\xe5\xed\xe8\xe5', report)
            self.assertNotIn("quillmark_legacy", report)
            self.assertEqual(report.count("File "), 2)

    def test_error_at_top_level_has_no_loader_frame(self):
        source = b"x = 1\ny = [1, 2]\ny.sort(lambda a, b: a / 0)\n"
        with game_folder({"level2.py": source}) as (folder, cache_dir):
            path = os.path.join(folder, "level2.py")
            error = raised(ZeroDivisionError, __import__, "level2")
            self.assertEqual([(e.name, e.lineno) for e in frames(error)][1:], [("<module>", 3), ("<lambda>", 3)])
            # Loaded by hand, the importing frame calls exec_module itself; still nothing of ours.
            error = raised(ZeroDivisionError, load_legacy, "level2_by_hand", path, cache_dir)
            names = [e.filename for e in frames(error)]
            self.assertEqual([name for name in names if name.startswith(PACKAGE_DIR)], [])
            self.assertEqual(names[-2:], [path, path])


if __name__ == "__main__":
    unittest.main()
