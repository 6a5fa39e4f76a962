"""Removing the legacy runtime's own frames from tracebacks.

Translated scripts call small helpers for division, comparisons, printing and the like. An error
raised inside one of them (a division by zero, a script's cmp function failing inside a sort) must
read as if it came from the script's own line, as it did when the operation was built in. Python
adds a traceback entry for every Python frame an exception leaves, so the entries are unlinked
afterwards, wherever a traceback is looked at: when a module's top level fails, in the `traceback`
module that scripts import, in sys.excepthook, and by the script host through clean_traceback.
"""

import sys

__all__ = ["clean_traceback", "clean_exception", "install_excepthook"]

_PACKAGE = __name__.rpartition(".")[0]
_PREFIX = _PACKAGE + "."


def _is_helper(tb):
    name = tb.tb_frame.f_globals.get("__name__", "")
    return name == _PACKAGE or (type(name) is str and name.startswith(_PREFIX))


def clean_traceback(tb):
    """Unlinks the runtime's frames from a traceback chain in place; returns the new head."""
    while tb is not None and _is_helper(tb):
        tb = tb.tb_next
    entry = tb
    while entry is not None:
        following = entry.tb_next
        while following is not None and _is_helper(following):
            following = following.tb_next
        if entry.tb_next is not following:
            entry.tb_next = following
        entry = following
    return tb


def clean_exception(exc):
    """Cleans the traceback of an exception and of every exception chained to it; returns exc."""
    pending = [exc]
    seen = set()
    while pending:
        current = pending.pop()
        if not isinstance(current, BaseException) or id(current) in seen:
            continue
        seen.add(id(current))
        if current.__traceback__ is not None:
            current.__traceback__ = clean_traceback(current.__traceback__)
        pending.append(current.__cause__)
        pending.append(current.__context__)
    return exc


def install_excepthook():
    """Makes the interpreter's own report of an uncaught error skip the runtime's frames."""
    previous = sys.excepthook
    if getattr(previous, "_quillmark_cleaning", False):
        return

    def hook(kind, value, tb):
        if value is not None:
            clean_exception(value)
            tb = value.__traceback__
        else:
            tb = clean_traceback(tb)
        previous(kind, value, tb)

    hook._quillmark_cleaning = True
    sys.excepthook = hook
