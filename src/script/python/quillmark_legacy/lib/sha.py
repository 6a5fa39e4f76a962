"""The old `sha` module (SHA-1) over hashlib: strings are hashed as the bytes they hold, and
digest() is an 8-bit string."""

from .._digest import make_module as _make_module

new, sha, digest_size, blocksize = _make_module("sha1")
