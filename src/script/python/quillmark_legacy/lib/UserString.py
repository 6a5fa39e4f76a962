"""The old `UserString` module: UserString wraps a string in its `data` attribute; the methods that
give a string give a UserString of the same class, with the byte rules of 8-bit strings.
MutableString can also change in place, and cannot be hashed."""

from .. import compare as _compare
from .. import strings as _strings
from ..runtime import legacy_class as _legacy_class

__all__ = ["UserString", "MutableString"]

_METHODS = _strings.METHODS


def _data(other):
    return other.data if isinstance(other, UserString) else other


def _string_method(name):
    byte_rules = _METHODS.get(name)

    def method(self, *args):
        if byte_rules is not None:
            return self.__class__(byte_rules(self.data, *args))
        return self.__class__(getattr(self.data, name)(*args))
    method.__name__ = name
    return method


def _value_method(name):
    byte_rules = _METHODS.get(name)

    def method(self, *args):
        if byte_rules is not None:
            return byte_rules(self.data, *args)
        return getattr(self.data, name)(*args)
    method.__name__ = name
    return method


@_legacy_class
class UserString:
    def __init__(self, seq):
        if isinstance(seq, str):
            self.data = seq
        elif isinstance(seq, UserString):
            self.data = seq.data[:]
        else:
            self.data = _strings.legacy_str(seq)

    def __str__(self):
        return str(self.data)

    def __repr__(self):
        return _strings.legacy_repr(self.data)

    def __int__(self):
        return int(self.data)

    def __float__(self):
        return float(self.data)

    def __complex__(self):
        return complex(self.data)

    def __hash__(self):
        return hash(self.data)

    def __cmp__(self, other):
        return _compare.cmp2(self.data, _data(other))

    def __contains__(self, char):
        return _data(char) in self.data

    def __len__(self):
        return len(self.data)

    def __getitem__(self, index):
        return self.__class__(self.data[index])

    def __getslice__(self, start, end):
        return self.__class__(self.data[max(start, 0):max(end, 0)])

    def __add__(self, other):
        if isinstance(other, UserString):
            return self.__class__(self.data + other.data)
        if isinstance(other, str):
            return self.__class__(self.data + other)
        return self.__class__(self.data + _strings.legacy_str(other))

    def __radd__(self, other):
        if isinstance(other, str):
            return self.__class__(other + self.data)
        return self.__class__(_strings.legacy_str(other) + self.data)

    def __mul__(self, n):
        return self.__class__(self.data * n)

    __rmul__ = __mul__

    def __mod__(self, args):
        return self.__class__(_strings.legacy_mod(self.data, args))

    def encode(self, encoding=None, errors=None):
        args = [value for value in (encoding, errors) if value is not None]
        return self.__class__(_METHODS["encode"](self.data, *args))

    def decode(self, encoding=None, errors=None):
        args = [value for value in (encoding, errors) if value is not None]
        return self.__class__(_METHODS["decode"](self.data, *args))

    def join(self, seq):
        return _strings.join(self.data, seq)

    def split(self, sep=None, maxsplit=-1):
        return _METHODS["split"](self.data, sep, maxsplit)

    def rsplit(self, sep=None, maxsplit=-1):
        return _METHODS["rsplit"](self.data, sep, maxsplit)

    def translate(self, *args):
        return self.__class__(_strings.translate(self.data, *args))


for _name in ("capitalize", "center", "expandtabs", "ljust", "lower", "lstrip", "replace", "rjust",
              "rstrip", "strip", "swapcase", "title", "upper", "zfill"):
    setattr(UserString, _name, _string_method(_name))
for _name in ("count", "endswith", "find", "index", "isalpha", "isalnum", "isdecimal", "isdigit",
              "islower", "isnumeric", "isspace", "istitle", "isupper", "rfind", "rindex",
              "splitlines", "startswith"):
    setattr(UserString, _name, _value_method(_name))
del _name


class MutableString(UserString):
    __hash__ = None

    def __setitem__(self, index, sub):
        if isinstance(index, slice):
            start, stop, _ = index.indices(len(self.data))
            self.data = self.data[:start] + _data(sub) + self.data[stop:]
            return
        if index < 0:
            index += len(self.data)
        if not 0 <= index < len(self.data):
            raise IndexError(index)
        self.data = self.data[:index] + _data(sub) + self.data[index + 1:]

    def __delitem__(self, index):
        if isinstance(index, slice):
            start, stop, _ = index.indices(len(self.data))
            self.data = self.data[:start] + self.data[stop:]
            return
        if index < 0:
            index += len(self.data)
        if not 0 <= index < len(self.data):
            raise IndexError(index)
        self.data = self.data[:index] + self.data[index + 1:]

    def __setslice__(self, start, end, sub):
        self[max(start, 0):max(end, 0)] = sub

    def __delslice__(self, start, end):
        del self[max(start, 0):max(end, 0)]

    def immutable(self):
        return UserString(self.data)

    def __iadd__(self, other):
        self.data += _data(other) if isinstance(other, (str, UserString)) else _strings.legacy_str(other)
        return self

    def __imul__(self, n):
        self.data *= n
        return self
