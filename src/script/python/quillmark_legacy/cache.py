"""The translation cache: compiled code of translated scripts, kept between runs.

An entry is named after a hash of the translator's identity (the version below, the release of
fissix found on the path and a digest of the translation's own sources), the interpreter's bytecode
magic number, the kind of code (a module, or a string given to exec or eval) and the script's bytes,
so a changed script, a changed or upgraded translator or another interpreter simply misses. The file holds a short header
(a marker and the full hash again, so a truncated or foreign file is never trusted) and the
marshalled code object. Entries are written to a temporary file in the same folder and renamed
over the final name, so a reader never sees half a file. A folder that cannot be written costs a
translation at every start, nothing else.

This module is imported at every start, so it imports nothing that a cache hit does not need.
"""

import marshal
import os
from _blake2 import blake2b
from _frozen_importlib_external import MAGIC_NUMBER

__all__ = ["TRANSLATOR_VERSION", "translator_identity", "default_cache_dir", "cache_key", "read_entry",
           "write_entry"]

# Raise this whenever the translator's output or the names of the runtime helpers change. Edits of
# the translation's sources and fissix upgrades change the key by themselves (translator_identity).
TRANSLATOR_VERSION = b"quillmark-legacy 4"

_MARKER = b"QMLC"
_KEY_SIZE = 32
_SUFFIX = ".qmc"
_PACKAGE = __name__.rpartition(".")[0]
# The modules whose code decides what a translation is (strings names the str methods rewritten).
_TRANSLATION_MODULES = ("translator", "astpass", "strings")
_identity = None


def translator_identity():
    """The translator's part of every cache key: TRANSLATOR_VERSION, fissix's version and a digest
    of the translation's sources. Worked out once per process, without importing the translator or
    fissix, which a cache hit must not load."""
    global _identity
    if _identity is None:
        _identity = b"%s\0fissix %s\0sources %s" % (TRANSLATOR_VERSION, _fissix_version(), _sources_digest())
    return _identity


def _fissix_version():
    """The version that the fissix package on the path declares, read from its __version__.py."""
    from importlib.machinery import PathFinder

    found_module = PathFinder.find_spec("fissix")
    if found_module is None or not found_module.submodule_search_locations:
        return b"missing"
    try:
        with open(os.path.join(found_module.submodule_search_locations[0], "__version__.py"), "rb") as handle:
            data = handle.read()
    except OSError:
        return b"unknown"
    for line in data.splitlines():
        name, equals, value = line.partition(b"=")
        if equals and name.strip() == b"__version__":
            return value.strip().strip(b"\"'")
    return blake2b(data, digest_size=16).hexdigest().encode()


def _sources_digest():
    """A digest of the translation modules' source bytes, as their loader (the program's embedded
    sources, or files) holds them; "unknown" when a source cannot be had. The bytes, not the text:
    decoding would import tokenize."""
    from importlib.util import find_spec

    digest = blake2b(digest_size=16)
    for name in _TRANSLATION_MODULES:
        try:
            found_module = find_spec(_PACKAGE + "." + name)
            source = found_module.loader.get_data(found_module.origin)
        except (AttributeError, ImportError, OSError):
            return b"unknown"
        digest.update(b"%s %d\0" % (name.encode(), len(source)))
        digest.update(source)
    return digest.hexdigest().encode()


def default_cache_dir():
    """$XDG_CACHE_HOME/quillmark, else ~/.cache/quillmark; None when there is no home at all."""
    base = os.environ.get("XDG_CACHE_HOME", "")
    if not os.path.isabs(base):
        home = os.path.expanduser("~")
        if not os.path.isabs(home):
            return None
        base = os.path.join(home, ".cache")
    return os.path.join(base, "quillmark")


def cache_key(source, kind=b"module"):
    digest = blake2b(digest_size=_KEY_SIZE)
    digest.update(translator_identity() + b"\0" + MAGIC_NUMBER + b"\0" + kind + b"\0")
    digest.update(source)
    return digest.digest()


def _entry_path(cache_dir, key):
    return os.path.join(cache_dir, key.hex() + _SUFFIX)


def read_entry(cache_dir, key):
    """The cached code object for key, or None when there is none or it cannot be trusted."""
    if not cache_dir:
        return None
    try:
        with open(_entry_path(cache_dir, key), "rb") as handle:
            data = handle.read()
    except OSError:
        return None
    header = _MARKER + key
    if not data.startswith(header):
        return None
    try:
        code = marshal.loads(memoryview(data)[len(header):])
    except (EOFError, ValueError, TypeError):
        return None
    return code if type(code) is type(read_entry.__code__) else None


def write_entry(cache_dir, key, code):
    """Stores code under key; returns False (and leaves nothing behind) when it cannot."""
    if not cache_dir:
        return False
    import tempfile

    data = _MARKER + key + marshal.dumps(code)
    temporary = None
    try:
        os.makedirs(cache_dir, exist_ok=True)
        handle, temporary = tempfile.mkstemp(prefix=".tmp-", suffix=_SUFFIX, dir=cache_dir)
        with os.fdopen(handle, "wb") as stream:
            stream.write(data)
        os.replace(temporary, _entry_path(cache_dir, key))
        return True
    except OSError:
        if temporary is not None:
            try:
                os.unlink(temporary)
            except OSError:
                pass
        return False

