"""The old `string` module: its constants in the C locale and its functions."""

from .. import strings as _strings

__all__ = [
    "whitespace", "lowercase", "uppercase", "letters", "ascii_lowercase", "ascii_uppercase",
    "ascii_letters", "digits", "hexdigits", "octdigits", "punctuation", "printable",
    "atof_error", "atoi_error", "atol_error", "index_error",
    "lower", "upper", "swapcase", "strip", "lstrip", "rstrip", "split", "splitfields", "rsplit",
    "join", "joinfields", "index", "rindex", "count", "find", "rfind", "atof", "atoi", "atol",
    "ljust", "rjust", "center", "zfill", "expandtabs", "translate", "capitalize", "capwords",
    "replace", "maketrans",
]

# In character order, as the old module built them from the C library's tables.
whitespace = "\t\n\x0b\x0c\r "
lowercase = ascii_lowercase = "abcdefghijklmnopqrstuvwxyz"
uppercase = ascii_uppercase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
letters = ascii_letters = lowercase + uppercase
digits = "0123456789"
hexdigits = digits + "abcdef" + "ABCDEF"
octdigits = "01234567"
punctuation = """!"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"""
printable = digits + letters + punctuation + whitespace

atof_error = atoi_error = atol_error = ValueError
index_error = ValueError

_methods = _strings.METHODS
lower = _methods["lower"]
upper = _methods["upper"]
swapcase = _methods["swapcase"]
capitalize = _methods["capitalize"]


def strip(s, chars=None):
    return _methods["strip"](s, chars)


def lstrip(s, chars=None):
    return _methods["lstrip"](s, chars)


def rstrip(s, chars=None):
    return _methods["rstrip"](s, chars)


def split(s, sep=None, maxsplit=-1):
    return _methods["split"](s, sep, maxsplit)


splitfields = split


def rsplit(s, sep=None, maxsplit=-1):
    return _methods["rsplit"](s, sep, maxsplit)


def join(words, sep=" "):
    return _strings.join(sep, words)


joinfields = join


def index(s, *args):
    return s.index(*args)


def rindex(s, *args):
    return s.rindex(*args)


def count(s, *args):
    return s.count(*args)


def find(s, *args):
    return s.find(*args)


def rfind(s, *args):
    return s.rfind(*args)


def _check_number(s, kind):
    # Python 3 also accepts underscores and non-ASCII digits in numbers; the old parser did not.
    if not isinstance(s, str):
        raise TypeError("argument 1: expected string, %s found" % type(s).__name__)
    if "_" in s or not s.isascii():
        raise ValueError("invalid literal for %s(): %s" % (kind, s))


def atof(s):
    _check_number(s, "float")
    return float(s)


def atoi(s, base=10):
    _check_number(s, "int")
    return int(s, base)


atol = atoi


def ljust(s, width, *args):
    return s.ljust(width, *args)


def rjust(s, width, *args):
    return s.rjust(width, *args)


def center(s, width, *args):
    return s.center(width, *args)


def zfill(x, width):
    if not isinstance(x, str):
        x = repr(x)
    return x.zfill(width)


def expandtabs(s, tabsize=8):
    return s.expandtabs(tabsize)


def translate(s, table, deletions=""):
    return _strings.translate(s, table, deletions)


def capwords(s, sep=None):
    return (sep or " ").join(capitalize(word) for word in split(s, sep))


def replace(s, old, new, maxreplace=-1):
    return s.replace(old, new, maxreplace)


def maketrans(fromstr, tostr):
    """A 256-character table for translate(): byte i maps to character i of the table."""
    if len(fromstr) != len(tostr):
        raise ValueError("maketrans arguments must have same length")
    table = [chr(code) for code in range(256)]
    for source, target in zip(fromstr, tostr):
        table[ord(source)] = target
    return "".join(table)
