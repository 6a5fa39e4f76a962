"""The old `struct` module: pack() gives an 8-bit string and unpack() takes one; the values of `s`
and `p` fields are 8-bit strings too."""

import struct as _struct
from struct import calcsize, error  # noqa: F401

from .._bytes import to_bytes as _to_bytes
from .._bytes import to_text as _to_text

__all__ = ["calcsize", "pack", "pack_into", "unpack", "unpack_from", "error", "Struct"]


def pack(fmt, *values):
    return _struct.pack(fmt, *map(_to_bytes, values)).decode("latin-1")


def unpack(fmt, data):
    return tuple(map(_to_text, _struct.unpack(fmt, _to_bytes(data))))


def unpack_from(fmt, data, offset=0):
    return tuple(map(_to_text, _struct.unpack_from(fmt, _to_bytes(data), offset)))


def pack_into(fmt, buffer, offset, *values):
    _struct.pack_into(fmt, buffer, offset, *map(_to_bytes, values))


class Struct(_struct.Struct):
    def pack(self, *values):
        return _struct.Struct.pack(self, *map(_to_bytes, values)).decode("latin-1")

    def unpack(self, data):
        return tuple(map(_to_text, _struct.Struct.unpack(self, _to_bytes(data))))

    def unpack_from(self, data, offset=0):
        return tuple(map(_to_text, _struct.Struct.unpack_from(self, _to_bytes(data), offset)))
