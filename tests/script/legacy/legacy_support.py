"""Shared by the legacy loader tests: importing a script through the game's own finder in legacy
mode (quillmark_finder.install, as the script host does at start), so that the import statement
reaches LegacyLoader; or by hand (spec_from_file_location / module_from_spec)."""

import contextlib
import importlib.util
import io
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "..", "src", "script", "python"))
if PYTHON_DIR not in sys.path:
    sys.path.insert(0, PYTHON_DIR)

import quillmark_finder  # noqa: E402
from quillmark_legacy import LegacyLoader  # noqa: E402

PACKAGE_DIR = os.path.join(PYTHON_DIR, "quillmark_legacy")


def load_legacy(name, path, cache_dir):
    """Imports path as module name through the loader's importlib protocol."""
    found_module = importlib.util.spec_from_file_location(name, path, loader=LegacyLoader(name, path, cache_dir))
    module = importlib.util.module_from_spec(found_module)
    sys.modules[name] = module
    try:
        found_module.loader.exec_module(module)
    except BaseException:
        del sys.modules[name]
        raise
    return module


@contextlib.contextmanager
def game_folder(files=None):
    """A temporary game folder with a cache folder beside it and the game's finder for it installed
    in legacy mode; yields (folder, cache_dir)."""
    root = tempfile.mkdtemp(prefix="qm-legacy-")
    folder = os.path.join(root, "game")
    cache_dir = os.path.join(root, "cache")
    os.mkdir(folder)
    for name, data in (files or {}).items():
        write_file(os.path.join(folder, name), data)
    finder = quillmark_finder.install(folder, "legacy", cache_dir)
    before = set(sys.modules)
    try:
        yield folder, cache_dir
    finally:
        sys.meta_path.remove(finder)
        for name in set(sys.modules) - before:
            module = sys.modules[name]
            if getattr(module, "__file__", "") and module.__file__.startswith(folder):
                del sys.modules[name]
        shutil.rmtree(root)


def write_file(path, data):
    with open(path, "wb") as handle:
        handle.write(data)


@contextlib.contextmanager
def captured_stdout():
    saved = sys.stdout
    sys.stdout = io.StringIO()
    try:
        yield sys.stdout
    finally:
        sys.stdout = saved
