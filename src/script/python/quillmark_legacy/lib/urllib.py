"""The old `urllib` module, its text functions: quote() and unquote() work on the bytes of 8-bit
strings (an 8-bit é is %E9, and %E9 unquotes to that byte), and ~ is quoted as it used to be.
Opening URLs is not part of it: game scripts have no business on the network."""

import urllib.parse as _parse
import urllib.request as _request

from .._bytes import to_bytes as _to_bytes
from .. import strings as _strings

__all__ = ["quote", "quote_plus", "unquote", "unquote_plus", "urlencode", "pathname2url", "url2pathname"]


def quote(s, safe="/"):
    text = _parse.quote(_to_bytes(s), safe)
    return text if "~" in safe else text.replace("~", "%7E")


def quote_plus(s, safe=""):
    if " " in s:
        return quote(s, safe + " ").replace(" ", "+")
    return quote(s, safe)


def unquote(s):
    return _parse.unquote_to_bytes(s).decode("latin-1")


def unquote_plus(s):
    return unquote(s.replace("+", " "))


def urlencode(query, doseq=0):
    """name=value pairs joined with &, each side quoted with quote_plus (str() of other values)."""
    if hasattr(query, "items"):
        query = list(query.items())
    pieces = []
    for key, value in query:
        key = quote_plus(_strings.legacy_str(key))
        if doseq and not isinstance(value, str) and hasattr(value, "__len__"):
            pieces.extend("%s=%s" % (key, quote_plus(_strings.legacy_str(item))) for item in value)
        else:
            pieces.append("%s=%s" % (key, quote_plus(_strings.legacy_str(value))))
    return "&".join(pieces)


def pathname2url(pathname):
    return _request.pathname2url(pathname)


def url2pathname(url):
    return _request.url2pathname(url)
