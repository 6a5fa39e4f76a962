"""Byte-string behaviour for the str values of old scripts, and the old unicode type.

A script's 8-bit strings are str values decoded as latin-1: every character below 256 stands for one
byte, so the engine receives and returns the script's own bytes. The old interpreter's byte strings
knew only ASCII letters, digits and blanks (the C locale), so upper() leaves 0xFF alone and split()
does not break at 0x85 or 0xA0. Python 3's bytes methods have exactly those rules, so a string that
fits in latin-1 is handed to them and decoded back. A str with characters above 255 can only have
been unicode text that lost its type on the way (through a Python 3 library function), and keeps
Unicode rules: it goes to the str method unchanged.

Unicode text is a value of `unicode`, a subclass of str: unicode literals, unicode(), unichr(),
decode() and the text codecs make one, and its methods, slices, concatenation and formatting keep
the type, so scripts can tell it from an 8-bit string as they used to (isinstance(s, unicode),
type(s) == type(u"")). Being a str, it still reaches the engine as latin-1 bytes. Between the two
kinds, the old default encoding (ASCII) applies where the old interpreter converted explicitly:
unicode(s) and s.encode(...) of an 8-bit string with bytes above 127 fail with UnicodeDecodeError,
str(u) of non-ASCII text with UnicodeEncodeError.
"""

import builtins
import codecs
import functools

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


def _string_repr(text, is_unicode=False):
    # Byte strings showed every byte outside printable ASCII as \xNN; unicode text (and a string
    # with characters above 255, which can only be unicode text) with a u prefix and \uNNNN escapes.
    quote = '"' if "'" in text and '"' not in text else "'"
    wide = is_unicode or any(ord(char) > 255 for char in text)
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
    if kind is unicode:
        return _string_repr(value, True)
    if kind not in (list, tuple, dict):
        if isinstance(value, (set, frozenset)):
            # set([1, 2]): the old interpreter had no literal syntax for sets.
            return "%s([%s])" % (kind.__name__, ", ".join(map(legacy_repr, value)))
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


_CONTAINERS = (list, tuple, dict, set, frozenset)


def _old_argument(value):
    kind = type(value)
    if kind is float:
        return _PrintedFloat(value)
    if kind is _native_str:
        return value if value.isascii() else _PrintedString(value)
    if kind in _CONTAINERS:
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
    if kind in _CONTAINERS:
        return legacy_repr(value)
    if kind is unicode:
        # By the default encoding: non-ASCII text fails with UnicodeEncodeError, as it did.
        if not value.isascii():
            _native_str.encode(value, DEFAULT_ENCODING)
        return _native_str(value)
    return _native_str(value)


def call_str(function, *args, **kwargs):
    """A call of the name str: the old conversion when the name is the built-in."""
    if function is _native_str:
        return legacy_str(*args, **kwargs)
    return function(*args, **kwargs)


def legacy_mod(left, right):
    """The % operator: string formatting with floats, 8-bit strings and containers shown the old
    way by %s and %r; the result is unicode when the template or an argument is."""
    kind = type(left)
    if kind is not _native_str and kind is not unicode:
        return left % right
    promote = kind is unicode
    kind = type(right)
    if kind is tuple:
        promote = promote or unicode in map(type, right)
        right = tuple(map(_old_argument, right))
    elif kind is dict:
        promote = promote or unicode in map(type, right.values())
        right = {key: _old_argument(value) for key, value in right.items()}
    else:
        promote = promote or kind is unicode
        right = _old_argument(right)
    text = _native_str.__mod__(left, right)
    return _wrap(text) if promote else text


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
    """s.encode(...) of an 8-bit string: the byte codecs (hex, base64, zlib ...) work on its bytes;
    a text encoding first reads the bytes as text by the default encoding (ASCII), as the old
    interpreter did, so 8-bit text fails with UnicodeDecodeError there. The result is an 8-bit
    string."""
    if type(value) is _native_str:
        encoding, errors = _codec_arguments(args, kwargs)
        name = _codec_name(encoding)
        if name in _BYTE_CODECS or name == "string_escape":
            return _encode_bytes(_bytes_of(value), name, errors)
        return _encode_text(_as_text(value), encoding, errors)
    return value.encode(*args, **kwargs)


def decode(value, *args, **kwargs):
    """s.decode(...) reads the bytes that the latin-1 text stands for: unicode text (an 8-bit
    string for the byte codecs)."""
    if type(value) is _native_str:
        encoding, errors = _codec_arguments(args, kwargs)
        return _decode_bytes(_bytes_of(value), encoding, errors)
    return value.decode(*args, **kwargs)


# --- unicode ------------------------------------------------------------------------------------

# The old interpreter's default encoding: implicit conversions between the kinds used it.
DEFAULT_ENCODING = "ascii"

# Codecs of the old interpreter that turn bytes into bytes (str.encode and str.decode ran them).
_BYTE_CODECS = frozenset(("base64", "hex", "zlib", "bz2", "uu", "quopri"))


def _bytes_of(value):
    """The bytes an 8-bit string stands for."""
    return value.encode("latin-1")


def _as_text(value):
    """An 8-bit string as unicode text, by the default encoding: ASCII, as the old implicit
    conversion. A str with characters above 255 is unicode text already."""
    if value.isascii():
        return value
    try:
        data = _bytes_of(value)
    except UnicodeEncodeError:
        return value
    return data.decode(DEFAULT_ENCODING)


def _codec_name(encoding):
    name = encoding.lower().replace("-", "_")
    if name in ("string_escape", "rot13", "rot_13"):
        return name.replace("rot13", "rot_13")
    try:
        return codecs.lookup(encoding).name.replace("-", "_")
    except LookupError:
        return encoding


def _encode_text(text, encoding, errors):
    """unicode.encode: an 8-bit string (latin-1 text) of the encoded bytes."""
    name = _codec_name(encoding)
    if name == "rot_13":
        return codecs.encode(text, "rot_13")
    if name in _BYTE_CODECS or name == "string_escape":
        return _encode_bytes(text.encode(DEFAULT_ENCODING), name, errors)
    return _native_str.encode(text, encoding, errors).decode("latin-1")


def _encode_bytes(data, name, errors):
    if name == "string_escape":
        return codecs.escape_encode(data)[0].decode("latin-1")
    return codecs.encode(data, name, errors).decode("latin-1")


def _decode_bytes(data, encoding, errors):
    """str.decode: unicode text, or an 8-bit string for the codecs that give bytes."""
    name = _codec_name(encoding)
    if name == "string_escape":
        return codecs.escape_decode(data)[0].decode("latin-1")
    if name in _BYTE_CODECS:
        return codecs.decode(data, name, errors).decode("latin-1")
    if name == "rot_13":
        return _wrap(codecs.decode(data.decode(DEFAULT_ENCODING), "rot_13"))
    return _wrap(data.decode(encoding, errors))


def _codec_arguments(args, kwargs):
    encoding = args[0] if args else kwargs.get("encoding")
    errors = args[1] if len(args) > 1 else kwargs.get("errors", "strict")
    for name, value in (("encoding", encoding), ("errors", errors)):
        if value is not None and not isinstance(value, _native_str):
            raise TypeError("%s must be a string, not %s" % (name, type(value).__name__))
    return encoding or DEFAULT_ENCODING, errors or "strict"


class unicode(_native_str):
    """The old interpreter's unicode text: a str that says it is unicode and stays unicode."""

    __slots__ = ()

    def __new__(cls, value="", encoding=None, errors=None):
        if encoding is not None or errors is not None:
            if isinstance(value, unicode):
                raise TypeError("decoding Unicode is not supported")
            if isinstance(value, _native_str):
                data = _bytes_of(value)
            elif isinstance(value, (bytes, bytearray, memoryview)):
                data = bytes(value)
            else:
                raise TypeError("coercing to Unicode: need string or buffer, %s found" % type(value).__name__)
            text = data.decode(encoding or DEFAULT_ENCODING, errors or "strict")
        elif isinstance(value, unicode):
            text = value
        elif type(value) is _native_str:
            text = _as_text(value)
        else:
            method = getattr(type(value), "__unicode__", None)
            text = method(value) if method is not None else legacy_str(value)
            if not isinstance(text, _native_str):
                raise TypeError("coercing to Unicode: need string or buffer, %s found" % type(text).__name__)
            if not isinstance(text, unicode):
                text = _as_text(text)
        return _native_str.__new__(cls, text)

    def __reduce__(self):
        return (_wrap, (_native_str(self),))

    def __repr__(self):
        return _string_repr(self, True)

    def __getitem__(self, key):
        return _wrap(_native_str.__getitem__(self, key))

    def __iter__(self):
        return map(_wrap, _native_str.__iter__(self))

    def __add__(self, other):
        if not isinstance(other, _native_str):
            return NotImplemented
        return _wrap(_native_str.__add__(self, other))

    def __radd__(self, other):
        if not isinstance(other, _native_str):
            return NotImplemented
        return _wrap(_native_str.__add__(other, self))

    def __mul__(self, count):
        return _wrap(_native_str.__mul__(self, count))

    __rmul__ = __mul__

    def __mod__(self, args):
        return legacy_mod(self, args)

    def __rmod__(self, template):
        if type(template) is not _native_str:
            return NotImplemented
        return legacy_mod(template, self)

    def join(self, items):
        return _wrap(_native_str.join(self, items))

    def encode(self, *args, **kwargs):
        return _encode_text(self, *_codec_arguments(args, kwargs))

    def decode(self, *args, **kwargs):
        # The old unicode.decode encoded by the default encoding first.
        data = _bytes_of(_encode_text(self, DEFAULT_ENCODING, "strict"))
        return _decode_bytes(data, *_codec_arguments(args, kwargs))


def _keeps_unicode(name):
    native = getattr(_native_str, name)

    def method(self, *args, **kwargs):
        return _wrap(native(self, *args, **kwargs))
    method.__name__ = name
    return method


def _keeps_unicode_parts(name):
    native = getattr(_native_str, name)

    def method(self, *args, **kwargs):
        return [_wrap(part) for part in native(self, *args, **kwargs)]
    method.__name__ = name
    return method


def _keeps_unicode_triple(name):
    native = getattr(_native_str, name)

    def method(self, *args, **kwargs):
        return tuple(map(_wrap, native(self, *args, **kwargs)))
    method.__name__ = name
    return method


for _name in ("capitalize", "center", "expandtabs", "ljust", "lower", "lstrip", "replace", "rjust",
              "rstrip", "strip", "swapcase", "title", "translate", "upper", "zfill", "format"):
    setattr(unicode, _name, _keeps_unicode(_name))
for _name in ("split", "rsplit", "splitlines"):
    setattr(unicode, _name, _keeps_unicode_parts(_name))
for _name in ("partition", "rpartition"):
    setattr(unicode, _name, _keeps_unicode_triple(_name))
del _name

# A unicode value of the given text, without the conversion rules of unicode(): unicode literals.
_wrap = functools.partial(_native_str.__new__, unicode)
make_unicode = _wrap


def unichr(code):
    return _wrap(chr(code))


def is_text(value):
    return type(value) is unicode


def join(value, *args, **kwargs):
    """sep.join(items): unicode when any item is (the old join converted the whole result)."""
    if type(value) is _native_str and len(args) == 1 and not kwargs:
        items = args[0]
        if type(items) is not list and type(items) is not tuple:
            items = list(items)
        text = value.join(items)
        if unicode in map(type, items):
            return _wrap(text)
        return text
    return value.join(*args, **kwargs)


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
    "join": join,
}

# Whitespace of the C locale: what the old split() and strip() took as blanks.
WHITESPACE = " \t\n\r\x0b\x0c"

