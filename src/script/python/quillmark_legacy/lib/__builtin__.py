"""The old `__builtin__` module: the built-ins of the game's scripts. A name that a script sets here
(`__builtin__.score = 0`, an old way to share a value between modules) is seen by every script as a
built-in name, and a name deleted here is gone for every script."""

import sys as _sys
import types as _types

from ..runtime import LEGACY_BUILTINS as _BUILTINS


class _BuiltinModule(_types.ModuleType):
    def __getattr__(self, name):
        try:
            return _BUILTINS[name]
        except KeyError:
            raise AttributeError("'module' object has no attribute '%s'" % name) from None

    def __setattr__(self, name, value):
        if name.startswith("__") and name.endswith("__") and name in self.__dict__:
            _types.ModuleType.__setattr__(self, name, value)
            return
        _BUILTINS[name] = value

    def __delattr__(self, name):
        try:
            del _BUILTINS[name]
        except KeyError:
            raise AttributeError(name) from None

    def __dir__(self):
        return sorted(_BUILTINS)


_sys.modules[__name__].__class__ = _BuiltinModule
