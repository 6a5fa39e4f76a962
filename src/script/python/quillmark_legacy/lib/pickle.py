"""The old `pickle` module (and `cPickle`) over Python 3's: a pickle is an 8-bit string, as scripts
write it to files opened in text or binary mode and read it back; the default is the old text
protocol 0, and the highest protocol is the old one, 2. 8-bit strings in pickles of the old
interpreter load as 8-bit strings."""

import pickle as _pickle
from pickle import PickleError, PicklingError, UnpicklingError  # noqa: F401

__all__ = ["PickleError", "PicklingError", "UnpicklingError", "Pickler", "Unpickler", "dump", "dumps",
           "load", "loads", "HIGHEST_PROTOCOL"]

HIGHEST_PROTOCOL = 2
format_version = "2.0"
compatible_formats = ["1.0", "1.1", "1.2", "1.3", "2.0"]


def _protocol(protocol, bin=None):
    if protocol is None:
        protocol = 1 if bin else 0
    if protocol < 0 or protocol > HIGHEST_PROTOCOL:
        protocol = HIGHEST_PROTOCOL
    return protocol


def _bytes(text):
    return text.encode("latin-1") if isinstance(text, str) else bytes(text)


class _TextWriter:
    """Gives the pickler's bytes to a script's file as 8-bit strings."""

    def __init__(self, target):
        self._target = target

    def write(self, data):
        self._target.write(bytes(data).decode("latin-1"))


class _TextReader:
    """Gives the unpickler the bytes of a script's file."""

    def __init__(self, source):
        self._source = source

    def read(self, size=-1):
        return _bytes(self._source.read(size))

    def readline(self):
        return _bytes(self._source.readline())


class Pickler(_pickle.Pickler):
    def __init__(self, file, protocol=None, bin=None):
        _pickle.Pickler.__init__(self, _TextWriter(file), _protocol(protocol, bin))


class Unpickler(_pickle.Unpickler):
    def __init__(self, file):
        _pickle.Unpickler.__init__(self, _TextReader(file), encoding="latin-1")


def dump(obj, file, protocol=None, bin=None):
    Pickler(file, protocol, bin).dump(obj)


def dumps(obj, protocol=None, bin=None):
    return _pickle.dumps(obj, _protocol(protocol, bin)).decode("latin-1")


def load(file):
    return Unpickler(file).load()


def loads(text):
    return _pickle.loads(_bytes(text), encoding="latin-1")
