"""Byte-string behaviour for the str values of old scripts.

A script's strings arrive as latin-1 decoded str: every character below 256 stands for one byte.
The old interpreter's byte strings knew only ASCII letters, digits and blanks (the C locale), so
upper() leaves 0xFF alone and split() does not break at 0x85 or 0xA0. Python 3's bytes methods have
exactly those rules, so a string that fits in latin-1 is handed to them and decoded back. A string
with characters above 255 can only have been unicode text in the old script, and unicode text kept
Unicode rules: it goes to the str method unchanged.
"""

import builtins

_native_str = builtins.str


def float_str(value):
    """str() of a float as the old interpreter wrote it: 12 significant digits, with an exponent
    from 1e11 on (where %.12g would still write twelve digits and then add ".0")."""
    if value != value:
        return "nan"
    if value in (float("inf"), float("-inf")):
        return "inf" if value > 0 else "-inf"
    text = "%.12g" % value
    if "e" in text:
        return text
    if "." not in text:
        scientific = "%.11e" % value
        if scientific.endswith("e+11"):
            mantissa = scientific[:-4].rstrip("0").rstrip(".")
            return mantissa + "e+11"
        text += ".0"
    return text


def _string_repr(text):
    # Byte strings showed every byte outside printable ASCII as \xNN; a string with characters
    # above 255 was unicode text, shown with a u prefix and \uNNNN escapes.
    quote = '"' if "'" in text and '"' not in text else "'"
    wide = any(ord(char) > 255 for char in text)
    pieces = ["u", quote] if wide else [quote]
    for char in text:
        code = ord(char)
        if char == quote or char == "\\":
            pieces.append("\\" + char)
        elif char == "\t":
            pieces.append("\\t")
        elif char == "\n":
            pieces.append("\\n")
        elif char == "\r":
            pieces.append("\\r")
        elif code < 32 or 127 <= code < 256:
            pieces.append("\\x%02x" % code)
        elif code > 0xFFFF:
            pieces.append("\\U%08x" % code)
        elif code > 255:
            pieces.append("\\u%04x" % code)
        else:
            pieces.append(char)
    pieces.append(quote)
    return "".join(pieces)


_repr_active = set()


def legacy_repr(value):
    """repr() and backticks: strings and the containers that hold them as the old interpreter
    showed them (8-bit bytes escaped); everything else as Python 3 shows it."""
    kind = type(value)
    if kind is _native_str:
        return repr(value) if value.isascii() else _string_repr(value)
    if kind not in (list, tuple, dict):
        return repr(value)
    if id(value) in _repr_active:
        return "[...]" if kind is list else ("{...}" if kind is dict else "(...)")
    _repr_active.add(id(value))
    try:
        if kind is dict:
            return "{" + ", ".join(legacy_repr(key) + ": " + legacy_repr(item)
                                   for key, item in value.items()) + "}"
        inner = ", ".join(map(legacy_repr, value))
        if kind is list:
            return "[" + inner + "]"
        return "(" + inner + ("," if len(value) == 1 else "") + ")"
    finally:
        _repr_active.discard(id(value))


class _PrintedFloat(float):
    """A float whose %s conversion gives the old 12-digit text; used only inside % formatting."""

    __slots__ = ()

    def __str__(self):
        return float_str(self)


class _PrintedString(str):
    """A string whose %r conversion escapes 8-bit bytes; used only inside % formatting."""

    __slots__ = ()

    def __repr__(self):
        return _string_repr(self)


class _PrintedContainer:
    """A list, tuple or dict as %s and %r showed it; used only inside % formatting."""

    __slots__ = ("value",)

    def __init__(self, value):
        self.value = value

    def __str__(self):
        return legacy_repr(self.value)

    __repr__ = __str__


def _old_argument(value):
    kind = type(value)
    if kind is float:
        return _PrintedFloat(value)
    if kind is _native_str:
        return value if value.isascii() else _PrintedString(value)
    if kind in (list, tuple, dict):
        return _PrintedContainer(value)
    return value


def legacy_str(*args, **kwargs):
    """str(x), unicode(x) and unicode(s, encoding[, errors]) of old scripts."""
    if not args and not kwargs:
        return ""
    value = args[0] if args else kwargs.pop("object", "")
    if len(args) > 1 or kwargs:
        # unicode(s, encoding): s holds the bytes, so decode them rather than the latin-1 text.
        if isinstance(value, _native_str):
            return value.encode("latin-1").decode(*args[1:], **kwargs)
        return _native_str(value, *args[1:], **kwargs)
    kind = type(value)
    if kind is _native_str:
        return value
    if kind is float:
        return float_str(value)
    if kind in (list, tuple, dict):
        return legacy_repr(value)
    return _native_str(value)


def call_str(function, *args, **kwargs):
    """A call of the name str: the old conversion when the name is the built-in."""
    if function is _native_str:
        return legacy_str(*args, **kwargs)
    return function(*args, **kwargs)


def legacy_mod(left, right):
    """The % operator: string formatting with floats, 8-bit strings and containers shown the old
    way by %s and %r."""
    if type(left) is not _native_str:
        return left % right
    kind = type(right)
    if kind is tuple:
        right = tuple(map(_old_argument, right))
    elif kind is dict:
        right = {key: _old_argument(value) for key, value in right.items()}
    else:
        right = _old_argument(right)
    return left % right


def _ascii_case_call(name):
    """Runs str method `name` with byte rules on a string that fits in latin-1; an ASCII string
    behaves the same under both rules and takes the short way."""
    def call(value, *args, **kwargs):
        if type(value) is _native_str:
            if value.isascii():
                return getattr(value, name)(*args, **kwargs)
            try:
                data = value.encode("latin-1")
            except UnicodeEncodeError:
                return getattr(value, name)(*args, **kwargs)
            return getattr(data, name)(*args, **kwargs).decode("latin-1")
        return getattr(value, name)(*args, **kwargs)
    call.__name__ = name
    return call


def _predicate_call(name):
    def call(value, *args, **kwargs):
        if type(value) is _native_str:
            try:
                data = value.encode("latin-1")
            except UnicodeEncodeError:
                return getattr(value, name)(*args, **kwargs)
            return getattr(data, name)(*args, **kwargs)
        return getattr(value, name)(*args, **kwargs)
    call.__name__ = name
    return call


def _split_call(name):
    # Only a split at blanks (no separator) depends on what counts as a blank.
    def call(value, *args, **kwargs):
        if type(value) is _native_str and (not args or args[0] is None) and kwargs.get("sep") is None:
            maxsplit = args[1] if len(args) > 1 else kwargs.get("maxsplit", -1)
            try:
                data = value.encode("latin-1")
            except UnicodeEncodeError:
                return getattr(value, name)(None, maxsplit)
            return [part.decode("latin-1") for part in getattr(data, name)(None, maxsplit)]
        return getattr(value, name)(*args, **kwargs)
    call.__name__ = name
    return call


def _strip_call(name):
    def call(value, *args, **kwargs):
        if type(value) is _native_str and (not args or args[0] is None) and not kwargs:
            try:
                data = value.encode("latin-1")
            except UnicodeEncodeError:
                return getattr(value, name)()
            return getattr(data, name)().decode("latin-1")
        return getattr(value, name)(*args, **kwargs)
    call.__name__ = name
    return call


def splitlines(value, *args, **kwargs):
    # Byte strings end lines only at \n, \r and \r\n; str.splitlines also breaks at \x0b, \x0c,
    # \x1c-\x1e and \x85.
    if type(value) is _native_str:
        try:
            data = value.encode("latin-1")
        except UnicodeEncodeError:
            return value.splitlines(*args, **kwargs)
        return [line.decode("latin-1") for line in data.splitlines(*args, **kwargs)]
    return value.splitlines(*args, **kwargs)


def translate(value, *args, **kwargs):
    """s.translate(table, deletechars): the second argument existed only for byte strings."""
    if type(value) is _native_str and len(args) == 2:
        table, deletions = args
        if deletions:
            value = value.translate({ord(char): None for char in deletions})
        return value if table is None else value.translate(table)
    return value.translate(*args, **kwargs)


def encode(value, *args, **kwargs):
    """s.encode(...) gives a byte string, which scripts hold as latin-1 text."""
    if type(value) is _native_str:
        if not args and "encoding" not in kwargs:
            args = ("ascii",)
        return value.encode(*args, **kwargs).decode("latin-1")
    return value.encode(*args, **kwargs)


def decode(value, *args, **kwargs):
    """s.decode(...) reads the bytes that the latin-1 text stands for."""
    if type(value) is _native_str:
        if not args and "encoding" not in kwargs:
            args = ("ascii",)
        return value.encode("latin-1").decode(*args, **kwargs)
    return value.decode(*args, **kwargs)


# Method name -> helper. The translator turns `x.name(...)` into `helper(x, ...)` for these names.
METHODS = {
    "upper": _ascii_case_call("upper"),
    "lower": _ascii_case_call("lower"),
    "swapcase": _ascii_case_call("swapcase"),
    "title": _ascii_case_call("title"),
    "capitalize": _ascii_case_call("capitalize"),
    "isalpha": _predicate_call("isalpha"),
    "isdigit": _predicate_call("isdigit"),
    "isalnum": _predicate_call("isalnum"),
    "isspace": _predicate_call("isspace"),
    "isupper": _predicate_call("isupper"),
    "islower": _predicate_call("islower"),
    "istitle": _predicate_call("istitle"),
    "split": _split_call("split"),
    "rsplit": _split_call("rsplit"),
    "strip": _strip_call("strip"),
    "lstrip": _strip_call("lstrip"),
    "rstrip": _strip_call("rstrip"),
    "splitlines": splitlines,
    "translate": translate,
    "encode": encode,
    "decode": decode,
}

# Whitespace of the C locale: what the old split() and strip() took as blanks.
WHITESPACE = " \t\n\r\x0b\x0c"

