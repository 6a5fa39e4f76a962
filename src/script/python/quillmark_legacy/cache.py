"""The translation cache: compiled code of translated scripts, kept between runs.

An entry is named after a hash of the translator version, the interpreter's bytecode magic number,
the kind of code (a module, or a string given to exec or eval) and the script's bytes, so a changed
script, a changed translator or another interpreter simply misses. The file holds a short header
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

__all__ = ["TRANSLATOR_VERSION", "default_cache_dir", "cache_key", "read_entry", "write_entry"]

# Raise this whenever the translator's output or the names of the runtime helpers change.
TRANSLATOR_VERSION = b"quillmark-legacy 2"

_MARKER = b"QMLC"
_KEY_SIZE = 32
_SUFFIX = ".qmc"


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
    digest.update(TRANSLATOR_VERSION + b"\0" + MAGIC_NUMBER + b"\0" + kind + b"\0")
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

