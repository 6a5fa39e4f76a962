"""Finds the game's script modules in the game folder.

A game's modules are the files ``<name>.py`` at the top of its folder: module ``init`` and one module
per level, named like the level. The game was written on a file system that ignores case, so a
module is found whatever the case of its file name and extension. The finder sits at the front of
``sys.meta_path``, as the game folder was first on the original interpreter's path, but it leaves
built-in modules (``engine``, ``sys``) and the runtime's own modules alone.

Two modes, chosen by the ``Scripts`` install setting:

``python3``
    the module is plain Python 3 source, loaded by the standard source loader (no bytecode files
    are written into the game folder);
``legacy``
    the module is Python 2 source, loaded by ``quillmark_legacy.LegacyLoader``, which translates it
    and keeps the translation in the cache folder. Without that package the finder cannot be made:
    loading Python 2 scripts as Python 3 source would only fail later, and less clearly.

Both loaders support ``importlib.reload``, which the runtime uses to reset a level's variables.
"""

import os
import sys
from importlib.machinery import SourceFileLoader
from importlib.util import spec_from_file_location

MODES = ("legacy", "python3")


def _fold(name):
    """Case folding of the game's file system: ASCII letters only."""
    return name.translate(_ASCII_LOWER)


_ASCII_LOWER = {code: code + 32 for code in range(ord("A"), ord("Z") + 1)}


class GameModuleFinder:
    def __init__(self, game_dir, mode="legacy", cache_dir=None, reserved=()):
        if mode not in MODES:
            raise ValueError(f"unknown script mode {mode!r}")
        self.game_dir = os.path.abspath(game_dir)
        self.mode = mode
        self.cache_dir = cache_dir
        self._reserved = frozenset(reserved) | frozenset(sys.builtin_module_names)
        self._legacy_loader = None
        if mode == "legacy":
            self._legacy_loader = _legacy_loader_class()

    def find_spec(self, fullname, path=None, target=None):
        if path is not None or "." in fullname or fullname in self._reserved:
            return None
        filename = self.locate(fullname)
        if filename is None:
            return None
        if self._legacy_loader is not None:
            loader = self._legacy_loader(fullname, filename, self.cache_dir)
        else:
            loader = SourceFileLoader(fullname, filename)
        return spec_from_file_location(fullname, filename, loader=loader)

    def locate(self, name):
        """The path of the module's file, or None. An exact match wins over other cases."""
        exact = os.path.join(self.game_dir, name + ".py")
        if os.path.isfile(exact):
            return exact
        wanted = _fold(name + ".py")
        try:
            entries = sorted(os.listdir(self.game_dir))
        except OSError:
            return None
        for entry in entries:
            if _fold(entry) == wanted:
                path = os.path.join(self.game_dir, entry)
                if os.path.isfile(path):
                    return path
        return None

    def is_game_module(self, name):
        """Whether ``name`` names one of the game's own modules: a plain module name (no package, no
        path) that is no built-in or runtime module and has its file in the game folder."""
        return (name.isidentifier() and name not in self._reserved
                and self.locate(name) is not None)

    def invalidate_caches(self):
        pass


def _legacy_loader_class():
    try:
        import quillmark_legacy
    except ModuleNotFoundError as error:
        if error.name != "quillmark_legacy":
            raise
        raise ImportError("the Scripts setting is legacy, but the legacy script loader (quillmark_legacy) "
                          "is not part of this program; set Scripts=python3 for a game written for "
                          "Python 3") from None
    return quillmark_legacy.LegacyLoader


def install(game_dir, mode="legacy", cache_dir=None):
    """Puts a finder for the game folder at the front of sys.meta_path (replacing an earlier one)."""
    reserved = ()
    embedded = sys.modules.get("quillmark_embedded")
    if embedded is not None:
        reserved = embedded.importer.names()
    finder = GameModuleFinder(game_dir, mode, cache_dir, reserved)
    sys.meta_path[:] = [entry for entry in sys.meta_path if not isinstance(entry, GameModuleFinder)]
    sys.meta_path.insert(0, finder)
    return finder
