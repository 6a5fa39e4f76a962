"""The old `base64` module: every function takes and gives 8-bit strings; encodestring() and
decodestring() (lines of 76 characters) and encode()/decode() between files are there again."""

import base64 as _base64
import binascii as _binascii

from .._bytes import byte_function as _byte_function
from .._bytes import to_bytes as _to_bytes

__all__ = ["encode", "decode", "encodestring", "decodestring", "b64encode", "b64decode", "b32encode",
           "b32decode", "b16encode", "b16decode", "standard_b64encode", "standard_b64decode",
           "urlsafe_b64encode", "urlsafe_b64decode"]

encodestring = _byte_function(_base64.encodebytes)
decodestring = _byte_function(_base64.decodebytes)
b64encode = _byte_function(_base64.b64encode, takes=(0, 1))
b64decode = _byte_function(_base64.b64decode, takes=(0, 1))
standard_b64encode = _byte_function(_base64.standard_b64encode)
standard_b64decode = _byte_function(_base64.standard_b64decode)
urlsafe_b64encode = _byte_function(_base64.urlsafe_b64encode)
urlsafe_b64decode = _byte_function(_base64.urlsafe_b64decode)
b32encode = _byte_function(_base64.b32encode)
b32decode = _byte_function(_base64.b32decode)
b16encode = _byte_function(_base64.b16encode)
b16decode = _byte_function(_base64.b16decode)

_LINE = 76 * 3 // 4


def encode(input, output):
    """Encodes the file input into the file output, in lines of 76 characters."""
    while True:
        chunk = input.read(_LINE)
        if not chunk:
            break
        output.write(_binascii.b2a_base64(_to_bytes(chunk)).decode("latin-1"))


def decode(input, output):
    while True:
        line = input.readline()
        if not line:
            break
        output.write(_binascii.a2b_base64(_to_bytes(line)).decode("latin-1"))
