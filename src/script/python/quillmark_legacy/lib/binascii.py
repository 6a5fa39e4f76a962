"""The old `binascii` module: conversions between 8-bit strings and their ASCII encodings; crc32()
is a signed int."""

import binascii as _binascii
from binascii import Error, Incomplete  # noqa: F401

from .._bytes import byte_function as _byte_function
from .._bytes import signed_checksum as _signed_checksum

for _name in ("hexlify", "unhexlify", "b2a_hex", "a2b_hex", "b2a_base64", "a2b_base64", "b2a_uu",
              "a2b_uu", "b2a_qp", "a2b_qp"):
    globals()[_name] = _byte_function(getattr(_binascii, _name))
crc32 = _signed_checksum(_binascii.crc32)
crc_hqx = _byte_function(_binascii.crc_hqx)
del _name
