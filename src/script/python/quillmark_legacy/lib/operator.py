"""The old `operator` module: Python 3's, with the old division (div floors two ints) and the old
names that Python 3 dropped."""

from operator import *  # noqa: F401,F403
from operator import contains as _contains
from operator import getitem as _getitem
from operator import mul as _mul
from operator import setitem as _setitem
from operator import delitem as _delitem
from collections.abc import Mapping as _Mapping, Sequence as _Sequence
from numbers import Number as _Number

from ..runtime import div, idiv  # noqa: F401

__div__ = div
__idiv__ = idiv


def isCallable(obj):
    return callable(obj)


def sequenceIncludes(seq, item):
    return _contains(seq, item)


def repeat(seq, count):
    return _mul(seq, count)


__repeat__ = repeat


def irepeat(seq, count):
    seq *= count
    return seq


def isSequenceType(obj):
    return isinstance(obj, (_Sequence, str)) and not isinstance(obj, _Mapping)


def isMappingType(obj):
    return isinstance(obj, _Mapping) or hasattr(obj, "keys")


def isNumberType(obj):
    return isinstance(obj, _Number)


def getslice(seq, start, end):
    return _getitem(seq, slice(start, end))


def setslice(seq, start, end, values):
    _setitem(seq, slice(start, end), values)


def delslice(seq, start, end):
    _delitem(seq, slice(start, end))


__getslice__, __setslice__, __delslice__ = getslice, setslice, delslice
