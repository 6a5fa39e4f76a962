"""The old `zlib` module: compress() and decompress() take and give 8-bit strings; the checksums
take them and give signed ints."""

import zlib as _zlib
from zlib import *  # noqa: F401,F403

from .._bytes import byte_function as _byte_function
from .._bytes import signed_checksum as _signed_checksum
from .._bytes import to_bytes as _to_bytes
from .._bytes import to_text as _to_text

compress = _byte_function(_zlib.compress)
decompress = _byte_function(_zlib.decompress)
crc32 = _signed_checksum(_zlib.crc32)
adler32 = _signed_checksum(_zlib.adler32)


class _Stream:
    def __init__(self, stream):
        self._stream = stream

    def __getattr__(self, name):
        value = getattr(self._stream, name)
        return _to_text(value) if isinstance(value, bytes) else value


class _Compress(_Stream):
    def compress(self, data):
        return _to_text(self._stream.compress(_to_bytes(data)))

    def flush(self, *args):
        return _to_text(self._stream.flush(*args))


class _Decompress(_Stream):
    def decompress(self, data, *args):
        return _to_text(self._stream.decompress(_to_bytes(data), *args))

    def flush(self, *args):
        return _to_text(self._stream.flush(*args))


def compressobj(*args, **kwargs):
    return _Compress(_zlib.compressobj(*args, **kwargs))


def decompressobj(*args, **kwargs):
    return _Decompress(_zlib.decompressobj(*args, **kwargs))
