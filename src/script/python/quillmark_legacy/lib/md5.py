"""The old `md5` module over hashlib: strings are hashed as the bytes they hold, and digest() is
an 8-bit string."""

from .._digest import make_module as _make_module

new, md5, digest_size, blocksize = _make_module("md5")
