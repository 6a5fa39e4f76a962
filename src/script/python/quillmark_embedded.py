"""Makes the runtime's own Python modules importable from the program itself.

The build compiles every file below src/script/python into the program; the host hands them over as
``_quillmark.embedded_sources`` (module name -> (is_package, path, source bytes)) and runs this
module first, before any other module of the runtime or of the game is imported. It puts an
importer for those sources at the front of ``sys.meta_path``.
"""

import sys
from importlib.machinery import ModuleSpec
from importlib.util import decode_source

import _quillmark

# Shown as the file of an embedded module in tracebacks; the sources come from the importer's
# get_source, since no such file exists.
PATH_PREFIX = "quillmark-embedded/"


class EmbeddedImporter:
    """Finds and loads modules from a table of sources held in memory (packages included)."""

    def __init__(self, sources):
        self._sources = sources

    def names(self):
        return set(self._sources)

    def find_spec(self, fullname, path=None, target=None):
        entry = self._sources.get(fullname)
        if entry is None:
            return None
        is_package, relative, _ = entry
        return ModuleSpec(fullname, self, origin=PATH_PREFIX + relative, is_package=is_package)

    def create_module(self, found_module):
        return None

    def exec_module(self, module):
        exec(self.get_code(module.__name__), module.__dict__)

    def is_package(self, fullname):
        return self._entry(fullname)[0]

    def get_code(self, fullname):
        _, relative, source = self._entry(fullname)
        return compile(source, PATH_PREFIX + relative, "exec", dont_inherit=True)

    def get_source(self, fullname):
        return decode_source(self._entry(fullname)[2])

    def get_data(self, path):
        """The bytes of an embedded source, by the path that its module description gives as its origin."""
        for _, relative, source in self._sources.values():
            if PATH_PREFIX + relative == path:
                return source
        raise OSError(f"no embedded source {path!r}")

    def invalidate_caches(self):
        pass

    def _entry(self, fullname):
        entry = self._sources.get(fullname)
        if entry is None:
            raise ImportError(f"no embedded module named {fullname!r}", name=fullname)
        return entry


def install(sources):
    """Puts an importer of ``sources`` at the front of sys.meta_path and returns it."""
    importer = EmbeddedImporter(sources)
    sys.meta_path.insert(0, importer)
    return importer


importer = install(_quillmark.embedded_sources)

# This module itself was run by hand; from now on it is one of the importer's modules like the others.
__loader__ = importer
__spec__ = importer.find_spec(__name__)
