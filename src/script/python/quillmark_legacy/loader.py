"""LegacyLoader: the importlib loader of game modules written for the old interpreter.

The game's finder creates one per import (and per reload) with the module's name, its file and the
translation cache folder. The loader reads the file as bytes, decodes them as latin-1 (each byte is
one character, so every 8-bit string survives the round trip to the engine), and gets the code from
the cache or, on a miss, from the translator. Before running it, the loader gives the module the
legacy built-ins (runtime.py) and puts the source into linecache, so tracebacks show the script's
own lines even when they hold bytes that are not UTF-8.
"""

from . import cache

__all__ = ["LegacyLoader", "remember_source", "plain_newlines"]

# exec_module and its helper carry the import system's own file name: the import system trims the
# frames of that file that lead up to a function called _call_with_frames_removed, so an error in
# a script's top level (or in its syntax) is reported from the script alone, with no loader frame.
_TRAMPOLINE = '''
def _call_with_frames_removed(function, *args):
    if function is None:
        raise args[0]
    try:
        return function(*args)
    except BaseException as error:
        _clean_exception(error)
        raise


def exec_module(self, module):
    code = self._prepare(module)
    if isinstance(code, BaseException):
        _call_with_frames_removed(None, code)
    _call_with_frames_removed(exec, code, module.__dict__)
'''


def _make_trampoline():
    import _frozen_importlib

    from .tracebacks import clean_exception

    filename = _frozen_importlib._call_with_frames_removed.__code__.co_filename
    namespace = {"_clean_exception": clean_exception, "__name__": "_frozen_importlib"}
    exec(compile(_TRAMPOLINE, filename, "exec"), namespace)
    return namespace["exec_module"]


def plain_newlines(text):
    # Old scripts come from Windows: \r\n (and a stray \r) end lines as \n does.
    return text.replace("\r\n", "\n").replace("\r", "\n") if "\r" in text else text


def remember_source(filename, text):
    """Gives linecache the script's text, which linecache could not decode from the file itself."""
    import linecache

    lines = [line + "\n" for line in text.split("\n")]
    if lines and lines[-1] == "\n":
        lines.pop()
    linecache.cache[filename] = (len(text), None, lines, filename)


class LegacyLoader:
    """Loads one game module through the translation cache."""

    def __init__(self, fullname, path, cache_dir=None):
        self.name = fullname
        self.path = path
        self.cache_dir = cache.default_cache_dir() if cache_dir is None else cache_dir

    def __repr__(self):
        return "LegacyLoader(%r, %r)" % (self.name, self.path)

    # --- importlib's loader protocol ---------------------------------------------------------

    def create_module(self, found_module):
        return None

    def is_package(self, fullname):
        return False

    def get_filename(self, fullname=None):
        return self.path

    def get_source(self, fullname=None):
        return plain_newlines(self._read().decode("latin-1"))

    def get_code(self, fullname=None):
        """The module's translated code; raises SyntaxError for a script that does not parse."""
        return self._code(self._read())

    exec_module = _make_trampoline()

    # --- Inside ------------------------------------------------------------------------------

    def _read(self):
        with open(self.path, "rb") as handle:
            return handle.read()

    def _code(self, data):
        key = cache.cache_key(data)
        code = cache.read_entry(self.cache_dir, key)
        if code is None:
            from .translator import translate_source

            code = translate_source(data.decode("latin-1"), self.path)
            cache.write_entry(self.cache_dir, key, code)
        else:
            import _imp

            # The entry may come from a game installed elsewhere, or from another module with the
            # same text.
            _imp._fix_co_filename(code, self.path)
        return code

    def _prepare(self, module):
        """Everything exec_module does before running the code. Returns the code, or the error to
        raise, so that no frame of this file sits between the import system and the script."""
        try:
            data = self._read()
        except OSError as error:
            return ImportError("cannot read %s: %s" % (self.path, error.strerror or error),
                               name=self.name, path=self.path)
        from . import runtime
        from .tracebacks import install_excepthook

        runtime.configure_cache(self.cache_dir)
        install_excepthook()
        remember_source(self.path, plain_newlines(data.decode("latin-1")))
        try:
            code = self._code(data)
        except SyntaxError as error:
            return error.with_traceback(None)
        module.__dict__["__builtins__"] = runtime.LEGACY_BUILTINS
        return code

