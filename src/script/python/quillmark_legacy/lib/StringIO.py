"""The old `StringIO` module: a file that lives in a string.

Reads and writes go through one position. seek() takes the old whence values (0 from the start,
1 from the position, 2 from the end); a position past the end is allowed, and a write there fills
the gap with NUL bytes. write() of a value that is not a string writes its str(). Unicode text may
be written beside 8-bit strings; getvalue() is then unicode. The file iterates by lines, and next()
gives the next line. Every operation on a closed file raises ValueError.
"""

from .. import strings as _strings

__all__ = ["StringIO"]


class StringIO:
    def __init__(self, buf=""):
        self.buf = buf if isinstance(buf, str) else _strings.legacy_str(buf)
        self.len = len(self.buf)
        self.pos = 0
        self.closed = False
        self.softspace = 0
        # Writes at the end are collected here and joined into buf when something reads it.
        self._tail = []

    def __iter__(self):
        return self

    def next(self):
        self._check()
        line = self.readline()
        if not line:
            raise StopIteration
        return line

    __next__ = next

    def _check(self):
        if self.closed:
            raise ValueError("I/O operation on closed file")

    def _settle(self):
        if self._tail:
            self.buf = _strings.join("", [self.buf] + self._tail)
            self._tail = []

    def close(self):
        if not self.closed:
            self.closed = True
            self.buf = ""
            self._tail = []

    def isatty(self):
        self._check()
        return False

    def seek(self, pos, mode=0):
        self._check()
        self._settle()
        if mode == 1:
            pos += self.pos
        elif mode == 2:
            pos += self.len
        self.pos = max(0, int(pos))

    def tell(self):
        self._check()
        return self.pos

    def read(self, n=-1):
        self._check()
        self._settle()
        if n is None or n < 0:
            end = self.len
        else:
            end = min(self.pos + n, self.len)
        result = self.buf[self.pos:end]
        self.pos = max(self.pos, end)
        return result

    def readline(self, length=None):
        self._check()
        self._settle()
        end = self.buf.find("\n", self.pos, self.len)
        end = self.len if end < 0 else end + 1
        if length is not None and length >= 0 and self.pos + length < end:
            end = self.pos + length
        result = self.buf[self.pos:end]
        self.pos = max(self.pos, end)
        return result

    def readlines(self, sizehint=0):
        lines = []
        total = 0
        while True:
            line = self.readline()
            if not line:
                break
            lines.append(line)
            total += len(line)
            if 0 < sizehint <= total:
                break
        return lines

    def truncate(self, size=None):
        self._check()
        if size is None:
            size = self.pos
        elif size < 0:
            raise IOError(22, "Negative size not allowed")
        elif size < self.pos:
            self.pos = size
        self._settle()
        self.buf = self.buf[:size]
        self.len = len(self.buf)

    def write(self, s):
        self._check()
        if not isinstance(s, str):
            s = _strings.legacy_str(s)
        if not s:
            return
        if self.pos == self.len:
            self._tail.append(s)
            self.len += len(s)
            self.pos = self.len
            return
        self._settle()
        if self.pos > self.len:
            self.buf += "\0" * (self.pos - self.len)
            self.len = self.pos
        end = self.pos + len(s)
        self.buf = _strings.join("", [self.buf[:self.pos], s, self.buf[end:]])
        self.len = len(self.buf)
        self.pos = end

    def writelines(self, lines):
        for line in lines:
            self.write(line)

    def flush(self):
        self._check()

    def getvalue(self):
        self._check()
        self._settle()
        return self.buf
