"""The old `exceptions` module: the built-in exception classes under their names, with
StandardError, the old base of the errors (Exception here)."""

import builtins as _builtins

StandardError = Exception

for _name, _value in vars(_builtins).items():
    if isinstance(_value, type) and issubclass(_value, BaseException):
        globals()[_name] = _value
del _name, _value, _builtins
