"""The old `pprint` module: Python 3's layout, with strings and sets written as the old repr()
wrote them (8-bit bytes as \\xNN, set([...]))."""

import pprint as _pprint

from ..strings import legacy_repr as _legacy_repr
from ..strings import unicode as _unicode

__all__ = ["pprint", "pformat", "isreadable", "isrecursive", "saferepr", "PrettyPrinter"]

_OLD_REPR = (str, _unicode, set, frozenset, float)


class PrettyPrinter(_pprint.PrettyPrinter):
    def format(self, object, context, maxlevels, level):
        if type(object) in _OLD_REPR:
            return _legacy_repr(object), True, False
        return _pprint.PrettyPrinter.format(self, object, context, maxlevels, level)

    # Long strings and sets are not broken over lines: the old module wrote them whole.
    _dispatch = {key: value for key, value in _pprint.PrettyPrinter._dispatch.items()
                 if key not in (str.__repr__, set.__repr__, frozenset.__repr__)}


def pprint(object, stream=None, indent=1, width=80, depth=None):
    PrettyPrinter(stream=stream, indent=indent, width=width, depth=depth).pprint(object)


def pformat(object, indent=1, width=80, depth=None):
    return PrettyPrinter(indent=indent, width=width, depth=depth).pformat(object)


def saferepr(object):
    return PrettyPrinter().format(object, {}, 0, 0)[0]


def isreadable(object):
    return PrettyPrinter().isreadable(object)


def isrecursive(object):
    return PrettyPrinter().isrecursive(object)
