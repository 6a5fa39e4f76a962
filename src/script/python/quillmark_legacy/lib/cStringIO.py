"""The old `cStringIO` module: StringIO(s) makes a read-only file over s (an InputType object, which
has no write method); StringIO() makes a file to write (an OutputType object), which reads too.
Unlike StringIO.StringIO, write() takes only strings, and unicode text goes in by the default
encoding, so the value is always an 8-bit string. getvalue(True) gives the text up to the position.
"""

from .. import strings as _strings
from .StringIO import StringIO as _File

__all__ = ["StringIO", "InputType", "OutputType", "cStringIO_CAPI"]


class _Common(_File):
    def getvalue(self, use_pos=False):
        self._check()
        value = _File.getvalue(self)
        return value[:self.pos] if use_pos else value

    def reset(self):
        self.seek(0)


class InputType(_Common):
    def __init__(self, buf):
        if not isinstance(buf, str):
            raise TypeError("expected a character buffer object")
        _File.__init__(self, _strings.legacy_str(buf))

    def _not_writable(self):
        raise AttributeError("'cStringIO.StringI' object has no attribute 'write'")

    write = writelines = property(_not_writable)


class OutputType(_Common):
    def __init__(self):
        _File.__init__(self)

    def write(self, s):
        if not isinstance(s, str):
            raise TypeError("must be string or read-only character buffer, not %s" % type(s).__name__)
        _File.write(self, _strings.legacy_str(s))


def StringIO(*args):
    """A file to read (given a string) or to write (given nothing)."""
    if args:
        (buf,) = args
        return InputType(buf)
    return OutputType()


cStringIO_CAPI = None
