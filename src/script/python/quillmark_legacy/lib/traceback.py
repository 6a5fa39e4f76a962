"""The `traceback` module for translated scripts: every traceback is cleaned of the runtime's
helper frames before it is printed or formatted, so an error handler written by the game (such as
the one the engine calls to report a script error) shows the script's own frames only."""

import functools as _functools
import sys as _sys
import traceback as _traceback

from ..tracebacks import clean_exception as _clean_exception
from ..tracebacks import clean_traceback as _clean_traceback

__all__ = [
    "extract_stack", "extract_tb", "format_exception", "format_exception_only", "format_list",
    "format_stack", "format_tb", "print_exc", "format_exc", "print_exception", "print_last",
    "print_stack", "print_tb", "tb_lineno",
]

extract_stack = _traceback.extract_stack
format_exception_only = _traceback.format_exception_only
format_list = _traceback.format_list
format_stack = _traceback.format_stack
print_stack = _traceback.print_stack


def tb_lineno(tb):
    return tb.tb_lineno


def _with_clean_tb(function):
    @_functools.wraps(function)
    def call(tb, *args, **kwargs):
        return function(_clean_traceback(tb), *args, **kwargs)
    return call


extract_tb = _with_clean_tb(_traceback.extract_tb)
format_tb = _with_clean_tb(_traceback.format_tb)
print_tb = _with_clean_tb(_traceback.print_tb)


def _clean(value, tb):
    if isinstance(value, BaseException):
        _clean_exception(value)
        if tb is not None and tb is not value.__traceback__:
            tb = _clean_traceback(tb)
        return value, tb if tb is not None else value.__traceback__
    return value, _clean_traceback(tb)


def format_exception(etype, value=None, tb=None, limit=None, chain=True):
    value, tb = _clean(value, tb)
    return _traceback.format_exception(etype, value, tb, limit=limit, chain=chain)


def print_exception(etype, value=None, tb=None, limit=None, file=None, chain=True):
    value, tb = _clean(value, tb)
    _traceback.print_exception(etype, value, tb, limit=limit, file=file, chain=chain)


def format_exc(limit=None, chain=True):
    return "".join(format_exception(*_sys.exc_info(), limit=limit, chain=chain))


def print_exc(limit=None, file=None, chain=True):
    print_exception(*_sys.exc_info(), limit=limit, file=file, chain=chain)


def print_last(limit=None, file=None, chain=True):
    print_exception(_sys.last_type, _sys.last_value, _sys.last_traceback, limit=limit, file=file,
                    chain=chain)
