"""Passing 8-bit strings to Python 3's byte functions and back: the old modules that took and gave
byte strings (struct, binascii, zlib, base64) take and give latin-1 text instead of bytes."""

__all__ = ["to_bytes", "to_text", "byte_function", "signed_checksum"]


def to_bytes(value):
    """The bytes of an 8-bit string (other buffers pass as they are)."""
    if isinstance(value, str):
        return value.encode("latin-1")
    return value


def to_text(value):
    """An 8-bit string of the bytes a Python 3 function returned."""
    if isinstance(value, (bytes, bytearray)):
        return bytes(value).decode("latin-1")
    return value


def byte_function(function, takes=(0,)):
    """function with the arguments at the positions in `takes` given as bytes and a bytes result
    given back as an 8-bit string."""
    def call(*args, **kwargs):
        args = tuple(to_bytes(arg) if index in takes else arg for index, arg in enumerate(args))
        return to_text(function(*args, **kwargs))
    call.__name__ = function.__name__
    call.__doc__ = function.__doc__
    return call


def signed_checksum(function):
    """A CRC or Adler checksum as the old modules gave it: a signed 32-bit int."""
    def call(data, *args):
        value = function(to_bytes(data), *args) & 0xFFFFFFFF
        return value - 0x100000000 if value & 0x80000000 else value
    call.__name__ = function.__name__
    return call
