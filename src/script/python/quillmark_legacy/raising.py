"""raise and except with the old interpreter's rules.

Old scripts raise strings (`raise "no lamp"`, or a module constant `error = "level.error"`), raise
instances of classes that do not derive from an exception class, and write `raise E, V`. Python 3
only raises BaseException instances, so each such value gets a stand-in exception class: one per
distinct string and one per plain class (following its bases, so `except Base` still catches a
subclass). The translated code passes every raised value through `raise_value` and every except
clause's type through `handler_type`; `handler_value` gives back what the old `except E, v` bound.
"""

__all__ = ["LegacyException", "raise_value", "handler_type", "handler_value"]


class LegacyException(BaseException):
    """Carries a value that Python 3 cannot raise itself. Deriving from BaseException keeps
    `except Exception` from catching it, as the old interpreter's `except Exception` did not catch
    string exceptions."""

    def __init__(self, value=None):
        BaseException.__init__(self, value)
        self.value = value

    def __str__(self):
        return "" if self.value is None else str(self.value)


_string_classes = {}
_plain_classes = {}
_NO_VALUE = object()


def _string_class(text):
    cls = _string_classes.get(text)
    if cls is None:
        # Named after the string, so that a report reads "no lamp: details" as it used to.
        cls = type(text, (LegacyException,), {"__module__": "builtins", "__qualname__": text})
        _string_classes[text] = cls
    return cls


def _plain_class(cls):
    wrapper = _plain_classes.get(cls)
    if wrapper is None:
        bases = tuple(_plain_class(base) for base in cls.__bases__ if base is not object)
        wrapper = type(cls.__name__, bases or (LegacyException,),
                       {"__module__": cls.__module__, "__qualname__": cls.__qualname__})
        _plain_classes[cls] = wrapper
    return wrapper


def raise_value(exc, value=_NO_VALUE):
    """What `raise exc` or `raise exc, value` raises."""
    while isinstance(exc, tuple) and exc:
        exc = exc[0]
    if isinstance(exc, str):
        return _string_class(exc)(None if value is _NO_VALUE else value)
    has_value = value is not _NO_VALUE and value is not None
    if isinstance(exc, type):
        if issubclass(exc, BaseException):
            if not has_value:
                return exc
            if isinstance(value, exc):
                return value
            return exc(*value) if isinstance(value, tuple) else exc(value)
        if not has_value:
            instance = exc()
        elif isinstance(value, exc):
            instance = value
        else:
            instance = exc(*value) if isinstance(value, tuple) else exc(value)
        return _plain_class(exc)(instance)
    if has_value:
        raise TypeError("instance exception may not have a separate value")
    if isinstance(exc, BaseException):
        return exc
    return _plain_class(type(exc))(exc)


class _NeverRaised(BaseException):
    """Matches nothing: the old interpreter ignored an except clause whose type was not raisable."""


def handler_type(kind):
    """The Python 3 class that an `except kind` clause must name."""
    if isinstance(kind, type):
        if issubclass(kind, BaseException):
            return kind
        return _plain_class(kind)
    if isinstance(kind, tuple):
        return tuple(handler_type(item) for item in kind)
    if isinstance(kind, str):
        return _string_class(kind)
    return _NeverRaised


def handler_value(exc):
    """What `except E, v` bound to v: the raised string's value or the plain instance."""
    if isinstance(exc, LegacyException):
        return exc.value
    return exc
