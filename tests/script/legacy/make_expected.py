# Writes expected.json: what every script of cases.py prints under Python 2.7.
#
# Run once, by hand, with a Python 2.7 interpreter (the tests never need one):
#     python2.7 tests/script/legacy/make_expected.py
# Each script is imported by name (module case_<name>) from a folder of its own, with sys.stdout
# replaced by a StringIO, as the tests import it through the game's finder and the legacy loader. Outputs are stored as latin-1 text, so
# every byte of the script's output is one character of the JSON string.
import json
import os
import shutil
import StringIO
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

from cases import CASES  # noqa: E402


def run(name, source):
    folder = tempfile.mkdtemp()
    module = "case_" + name
    path = os.path.join(folder, module + ".py")
    handle = open(path, "wb")
    handle.write(source)
    handle.close()
    saved, cwd = sys.stdout, os.getcwd()
    sys.stdout = StringIO.StringIO()
    os.chdir(folder)
    sys.path.insert(0, folder)  # the game folder's modules can be imported, as the game finder allows
    try:
        __import__(module)
        return sys.stdout.getvalue()
    finally:
        sys.modules.pop(module, None)
        sys.stdout = saved
        sys.path.remove(folder)
        os.chdir(cwd)
        shutil.rmtree(folder)


def main():
    if sys.version_info[:2] != (2, 7):
        sys.exit("make_expected.py needs Python 2.7")
    expected = {}
    for name, source, by_hand in CASES:
        if by_hand is not None:
            # Python 2.7 no longer runs this script as 2.3 did; the table gives the 2.3 output.
            expected[name] = by_hand.decode("latin-1")
        else:
            expected[name] = run(name, source).decode("latin-1")
    handle = open(os.path.join(HERE, "expected.json"), "w")
    json.dump(expected, handle, indent=1, sort_keys=True)
    handle.write("\n")
    handle.close()


if __name__ == "__main__":
    main()
