"""What translated scripts call at run time.

A translated module runs with its own `__builtins__`: Python 3's built-ins with the old meanings
of print, round, map, filter, cmp, sorted, exec, eval, open and friends, plus the helpers that the
translator writes calls to (`__qm_div__`, `__qm_lt__`, ...). Keeping them there rather than in the
module's globals leaves a script's visible names exactly what the script defined, and the saved
game, which stores module globals, sees nothing of them.

Helpers never leave an entry of their own in a script's traceback: see tracebacks.py.
"""

import builtins
import functools
import io
import sys
from collections.abc import ItemsView, KeysView, Mapping, ValuesView

from . import compare, raising, strings
from .cache import cache_key, read_entry, write_entry

__all__ = ["LEGACY_BUILTINS", "helper_name", "configure_cache"]

_CodeType = type(compare.cmp2.__code__)
_native_exec = builtins.exec
_native_open = builtins.open


def helper_name(name):
    """The built-in name under which translated code finds a helper. The trailing underscores keep
    the compiler from mangling it inside class bodies."""
    return "__qm_" + name + "__"


# --- Arithmetic -------------------------------------------------------------------------------

def div(a, b):
    """a / b: two ints floor, as before true division."""
    if isinstance(a, int) and isinstance(b, int):
        return a // b
    return a / b


def idiv(a, b):
    """a /= b."""
    if isinstance(a, int) and isinstance(b, int):
        return a // b
    a /= b
    return a


def idiv_attr(target, name, value):
    setattr(target, name, idiv(getattr(target, name), value))


def idiv_item(target, key, value):
    target[key] = idiv(target[key], value)


_decimal = None


def legacy_round(number, ndigits=0):
    """round() as before: a float, with halves rounded away from zero on the exact binary value."""
    global _decimal
    value = float(number)
    ndigits = int(ndigits)
    if value != value or value in (float("inf"), float("-inf")) or value == 0.0:
        return value
    if ndigits > 323:
        return value
    if ndigits < -308:
        return 0.0 * value
    if _decimal is None:
        import decimal

        _decimal = (decimal.Decimal, decimal.Context(prec=800, rounding=decimal.ROUND_HALF_UP))
    decimal_type, context = _decimal
    exact = decimal_type(value)
    return float(exact.quantize(decimal_type(1).scaleb(-ndigits), context=context))


def coerce(a, b):
    if type(a) is type(b):
        return (a, b)
    if isinstance(a, complex) or isinstance(b, complex):
        return (complex(a), complex(b))
    if isinstance(a, float) or isinstance(b, float):
        return (float(a), float(b))
    if isinstance(a, int) and isinstance(b, int):
        return (int(a), int(b))
    raise TypeError("number coercion failed")


def legacy_oct(number):
    number = number.__index__()
    if number == 0:
        return "0"
    if number < 0:
        return "-0" + format(-number, "o")
    return "0" + format(number, "o")


# --- Sequences --------------------------------------------------------------------------------

def legacy_map(function, *sequences):
    """map() returning a list; None as the function and sequences of unequal length as before;
    map(str, ...) and map(repr, ...) convert the old way."""
    if not sequences:
        raise TypeError("map() requires at least two args")
    if function is str:
        function = strings.legacy_str
    elif function is repr:
        function = strings.legacy_repr
    if len(sequences) == 1:
        if function is None:
            return list(sequences[0])
        return list(map(function, sequences[0]))
    columns = [list(sequence) for sequence in sequences]
    length = max(map(len, columns))
    for column in columns:
        column.extend([None] * (length - len(column)))
    if function is None:
        return list(zip(*columns))
    return list(map(function, *columns))


def legacy_filter(function, sequence):
    """filter() returning a list, or a string or tuple for those."""
    if function is None:
        function = bool
    if isinstance(sequence, str):
        text = "".join(builtins.filter(function, sequence))
        return strings.make_unicode(text) if type(sequence) is strings.unicode else text
    if isinstance(sequence, tuple):
        return tuple(builtins.filter(function, sequence))
    return list(builtins.filter(function, sequence))


def legacy_zip(*sequences):
    """zip() returning a list of tuples, as long as the shortest sequence."""
    return list(zip(*sequences))


def legacy_range(*args):
    """range() returning a list; xrange() is Python 3's range."""
    return list(range(*args))


def apply(function, args=(), kwargs=None):
    return function(*args, **(kwargs or {}))


def has_key(target, *args, **kwargs):
    """x.has_key(k): the object's own has_key where it has one (a script's class), else `k in x`
    for mappings (dictionaries lost the method)."""
    method = getattr(target, "has_key", None)
    if method is not None or not isinstance(target, Mapping):
        return target.has_key(*args, **kwargs)
    (key,) = args
    return key in target


_VIEW_TYPES = (type({}.keys()), type({}.values()), type({}.items()))


def _listed(result):
    # The dict methods returned lists: a script appends to d.keys() or changes d while it loops
    # over d.items(). Mappings of Python 3's library give views of their own kinds.
    if type(result) in _VIEW_TYPES or isinstance(result, (KeysView, ValuesView, ItemsView)):
        return list(result)
    return result


def keys_method(target):
    """x.keys(): a list for dicts and the mappings of Python 3's library; a script's own class
    returns what its method returns."""
    return _listed(target.keys())


def values_method(target):
    return _listed(target.values())


def items_method(target):
    return _listed(target.items())


def _iterator_method(name, view):
    def method(target):
        # A script's class (a DictMixin subclass, say) has its own iteritems(), which may well build
        # on its items(); a dict or another mapping iterates over its view.
        if type(target) is not dict:
            own = getattr(target, name, None)
            if own is not None:
                return own()
            if not isinstance(target, Mapping):
                return getattr(target, name)()
        return iter(getattr(target, view)())
    method.__name__ = name
    return method


def next_method(target):
    """x.next(): the object's own next method (a script's iterator class), else the iterator
    protocol (generators, Python 3 iterators)."""
    own = getattr(target, "next", None)
    if own is not None:
        return own()
    return next(target)


def old_module(name):
    """Refuses an old library module that the legacy library does not have, unless the game has a
    module of that name (which the import then loads)."""
    from .loader import LegacyLoader

    module = sys.modules.get(name)
    if module is not None and isinstance(getattr(module, "__loader__", None), LegacyLoader):
        return
    import importlib.util

    try:
        found = importlib.util.find_spec(name)
    except (ImportError, ValueError):
        found = None
    if found is not None and isinstance(found.loader, LegacyLoader):
        return
    raise ImportError("No module named %s: the old library module %s is not available to game scripts"
                      % (name, name), name=name)


def sort_method(target, *args, **kwargs):
    """x.sort(...): the old signature sort(cmpfunc, key, reverse) for lists."""
    if isinstance(target, list):
        params = dict(zip(("cmp", "key", "reverse"), args))
        params.update(kwargs)
        compare.sort_list(target, **params)
        return None
    return target.sort(*args, **kwargs)


# --- Classes ----------------------------------------------------------------------------------

def _from_cmp(test):
    def method(self, other):
        result = self.__cmp__(other)
        if result is NotImplemented:
            return NotImplemented
        return test(result)
    return method


_CMP_METHODS = (
    ("__eq__", lambda r: r == 0), ("__ne__", lambda r: r != 0),
    ("__lt__", lambda r: r < 0), ("__le__", lambda r: r <= 0),
    ("__gt__", lambda r: r > 0), ("__ge__", lambda r: r >= 0),
)

_RENAMED_METHODS = (("__div__", "__truediv__"), ("__rdiv__", "__rtruediv__"), ("__idiv__", "__itruediv__"))


def _slice_bounds(target, key):
    start = 0 if key.start is None else key.start
    stop = sys.maxsize if key.stop is None else key.stop
    if (start < 0 or stop < 0) and hasattr(target, "__len__"):
        length = len(target)
        start = start + length if start < 0 else start
        stop = stop + length if stop < 0 else stop
    return start, stop


def _slice_method(cls, item_name, slice_name, takes_value):
    fallback = getattr(cls, item_name, None)

    if takes_value:
        def method(self, key, value):
            if type(key) is slice and key.step is None:
                return getattr(self, slice_name)(*_slice_bounds(self, key), value)
            if fallback is None:
                raise TypeError("object does not support item assignment")
            return fallback(self, key, value)
    else:
        def method(self, key):
            if type(key) is slice and key.step is None:
                return getattr(self, slice_name)(*_slice_bounds(self, key))
            if fallback is None:
                raise TypeError("object is not subscriptable")
            return fallback(self, key)
    return method


def legacy_class(cls):
    """Gives a class Python 3 equivalents of the special methods the old interpreter called:
    __cmp__, __div__ and friends, __getslice__ and friends."""
    own = cls.__dict__
    if "__cmp__" in own:
        for name, test in _CMP_METHODS:
            if name not in own:
                setattr(cls, name, _from_cmp(test))
    for old, new in _RENAMED_METHODS:
        if old in own and new not in own:
            setattr(cls, new, own[old])
    if "next" in own and "__next__" not in own:
        # The old iterator protocol: the class stays an iterator, and getattr(obj, "next") still
        # finds the method.
        setattr(cls, "__next__", own["next"])
    if "__getslice__" in own:
        setattr(cls, "__getitem__", _slice_method(cls, "__getitem__", "__getslice__", False))
    if "__setslice__" in own:
        setattr(cls, "__setitem__", _slice_method(cls, "__setitem__", "__setslice__", True))
    if "__delslice__" in own:
        setattr(cls, "__delitem__", _slice_method(cls, "__delitem__", "__delslice__", False))
    return cls


# --- Output and files -------------------------------------------------------------------------

_LATIN1_NAMES = ("latin-1", "latin1", "iso8859-1", "iso-8859-1", "iso8859_1")


def _write(stream, text):
    # Strings are bytes: a console set to UTF-8 must still receive the script's own bytes.
    encoding = getattr(stream, "encoding", None)
    if encoding and not text.isascii() and encoding.lower() not in _LATIN1_NAMES:
        raw = getattr(stream, "buffer", None)
        if raw is not None:
            try:
                data = text.encode("latin-1")
            except UnicodeEncodeError:
                stream.write(text)
                return
            stream.flush()
            raw.write(data)
            return
    stream.write(text)


_soft_spaces = {}


def _get_softspace(stream):
    value = getattr(stream, "softspace", None)
    if value is None:
        value = _soft_spaces.get(id(stream), 0)
    return value


def _set_softspace(stream, value):
    try:
        stream.softspace = value
    except (AttributeError, TypeError):
        _soft_spaces[id(stream)] = value


def legacy_print(*values, sep=" ", end="\n", file=None, flush=False):
    """The print statement: items separated by one space unless the previous item ended a line,
    and a trailing comma (end=' ') that leaves the space pending for the next print."""
    stream = sys.stdout if file is None else file
    for value in values:
        if _get_softspace(stream):
            _write(stream, " ")
            _set_softspace(stream, 0)
        # Unicode text is written as it is, as the console's encoding would have written it.
        text = value if type(value) is str or type(value) is strings.unicode else strings.legacy_str(value)
        _write(stream, text)
        ends_line = type(value) is str and text != "" and text[-1] in "\t\n\x0b\x0c\r"
        _set_softspace(stream, 0 if ends_line else 1)
    if end != " ":
        _write(stream, end)
        _set_softspace(stream, 0)
    if flush:
        stream.flush()


def legacy_open(name, mode="r", buffering=-1):
    """open() and file(): str contents read and written byte for byte (latin-1), binary or not."""
    mode = mode.replace("U", "") or "r"
    binary = "b" in mode
    if mode[0] not in "rwa":
        mode = "r" + mode
    return _native_open(name, mode.replace("b", ""), -1 if buffering == 0 else buffering,
                        encoding="latin-1", newline="" if binary else None)


class _FileType(type):
    def __instancecheck__(cls, value):
        return isinstance(value, io.IOBase)

    def __call__(cls, *args, **kwargs):
        return legacy_open(*args, **kwargs)


class file(metaclass=_FileType):
    """The old file type: calling it opens a file, and every open file is an instance."""


# --- exec, eval, compile -----------------------------------------------------------------------

_cache_dir = None
_snippets = {}
_SNIPPET_MEMO_LIMIT = 512


def configure_cache(cache_dir):
    """Where translations of exec and eval strings are cached (the loader's cache folder)."""
    global _cache_dir
    _cache_dir = cache_dir


def translate_text(text, filename, mode):
    """Translated code for a string of old source, from memory, the cache or the translator."""
    memo_key = (text, filename, mode)
    code = _snippets.get(memo_key)
    if code is not None:
        return code
    key = cache_key(text.encode("utf-8", "surrogatepass"), mode.encode())
    code = read_entry(_cache_dir, key)
    if code is None:
        from .translator import translate_source

        code = translate_source(text, filename, mode)
        write_entry(_cache_dir, key, code)
    import _imp

    _imp._fix_co_filename(code, filename)
    if len(_snippets) >= _SNIPPET_MEMO_LIMIT:
        _snippets.clear()
    _snippets[memo_key] = code
    return code


def _source_text(source):
    if hasattr(source, "read"):
        source = source.read()
    if isinstance(source, (bytes, bytearray)):
        source = bytes(source).decode("latin-1")
    return source


def _namespaces(globals, locals, depth):
    if globals is None:
        frame = sys._getframe(depth + 1)
        globals = frame.f_globals
        if locals is None:
            locals = frame.f_locals
    elif locals is None:
        locals = globals
    if type(globals) is dict and "__builtins__" not in globals:
        globals["__builtins__"] = LEGACY_BUILTINS
    return globals, locals


def legacy_exec(source, globals=None, locals=None):
    """exec of old source: strings (and open files) are translated like a module."""
    globals, locals = _namespaces(globals, locals, 1)
    if not isinstance(source, _CodeType):
        source = translate_text(_source_text(source), "<string>", "exec")
    _native_exec(source, globals, locals)


def legacy_eval(source, globals=None, locals=None):
    globals, locals = _namespaces(globals, locals, 1)
    if not isinstance(source, _CodeType):
        source = translate_text(_source_text(source).lstrip(" \t"), "<string>", "eval")
    return builtins.eval(source, globals, locals)


def legacy_compile(source, filename, mode, flags=0, dont_inherit=False, *args, **kwargs):
    if isinstance(source, (str, bytes, bytearray)):
        return translate_text(_source_text(source), filename, mode)
    return builtins.compile(source, filename, mode, flags, dont_inherit, *args, **kwargs)


def execfile(filename, globals=None, locals=None):
    globals, locals = _namespaces(globals, locals, 1)
    from .loader import plain_newlines, remember_source

    with _native_open(filename, "rb") as handle:
        text = plain_newlines(handle.read().decode("latin-1"))
    remember_source(filename, text)
    _native_exec(translate_text(text, filename, "exec"), globals, locals)


def legacy_input(prompt=""):
    """input(): a line read and evaluated in the caller's namespaces."""
    globals, locals = _namespaces(None, None, 1)
    line = builtins.input(prompt)
    return builtins.eval(translate_text(line.lstrip(" \t"), "<string>", "eval"), globals, locals)


def legacy_reload(module):
    import importlib

    return importlib.reload(module)


# --- Types --------------------------------------------------------------------------------------

_native_isinstance = builtins.isinstance
_native_issubclass = builtins.issubclass
_unicode_type = strings.unicode


def _without_str(kinds):
    # unicode is a subclass of str here, but the old str and unicode were separate types.
    if type(kinds) is tuple:
        return tuple(_without_str(kind) for kind in kinds if kind is not str)
    return () if kinds is str else kinds


class _BaseStringType(type):
    def __instancecheck__(cls, value):
        return _native_isinstance(value, str)

    def __subclasscheck__(cls, subclass):
        return _native_issubclass(subclass, str)


class basestring(metaclass=_BaseStringType):
    """The common base of 8-bit strings and unicode text: isinstance(s, basestring) for either."""

    def __new__(cls, *args, **kwargs):
        raise TypeError("The basestring type cannot be instantiated")


def legacy_isinstance(value, kinds):
    if _native_isinstance(value, _unicode_type) and kinds is not _unicode_type:
        return _native_isinstance(value, _without_str(kinds))
    return _native_isinstance(value, kinds)


def legacy_issubclass(cls, kinds):
    if _native_isinstance(cls, type) and _native_issubclass(cls, _unicode_type) and kinds is not _unicode_type:
        return _native_issubclass(cls, _without_str(kinds))
    return _native_issubclass(cls, kinds)


# --- The built-ins of translated modules ---------------------------------------------------------

HELPERS = {
    "div": div, "idiv": idiv, "idiv_attr": idiv_attr, "idiv_item": idiv_item,
    "lt": compare.lt, "le": compare.le, "gt": compare.gt, "ge": compare.ge, "chain": compare.chain,
    "sort": sort_method, "has_key": has_key,
    "str": strings.call_str, "mod": strings.legacy_mod,
    "raise": raising.raise_value, "exc": raising.handler_type, "excval": raising.handler_value,
    "class": legacy_class, "u": strings.make_unicode, "m_keys": keys_method,
    "m_values": values_method, "m_items": items_method, "m_next": next_method,
    "m_iterkeys": _iterator_method("iterkeys", "keys"),
    "m_itervalues": _iterator_method("itervalues", "values"),
    "m_iteritems": _iterator_method("iteritems", "items"),
    "old_module": old_module, "StopIteration": StopIteration,
}
HELPERS.update({"s_" + name: function for name, function in strings.METHODS.items()})

LEGACY_BUILTINS = dict(builtins.__dict__)
LEGACY_BUILTINS.update({
    "print": legacy_print, "exec": legacy_exec, "eval": legacy_eval, "compile": legacy_compile,
    "execfile": execfile, "open": legacy_open, "file": file, "round": legacy_round,
    "cmp": compare.cmp2, "sorted": compare.legacy_sorted, "min": compare.legacy_min,
    "max": compare.legacy_max, "map": legacy_map, "filter": legacy_filter,
    "zip": legacy_zip, "range": legacy_range, "reduce": functools.reduce, "apply": apply,
    "coerce": coerce, "oct": legacy_oct, "repr": strings.legacy_repr, "reload": legacy_reload,
    "intern": sys.intern, "unichr": strings.unichr, "unicode": strings.unicode,
    "isinstance": legacy_isinstance, "issubclass": legacy_issubclass, "long": int, "basestring": basestring,
    "xrange": range, "input": legacy_input, "raw_input": input, "StandardError": Exception,
})
LEGACY_BUILTINS.update({helper_name(name): function for name, function in HELPERS.items()})
