"""Three-way comparison and ordering with the old interpreter's rules.

Old scripts compare values of unrelated types freely (None against a number, a number against a
string, a list holding both), sort such lists, and give classes a ``__cmp__`` method. Python 3 raises
TypeError for all of these. The ordering helpers below try the native comparison first, so ordinary
comparisons cost one call, and fall back to ``cmp2`` only when Python 3 refuses.
"""

import functools

__all__ = ["cmp2", "lt", "le", "gt", "ge", "chain", "sort_list", "legacy_sorted", "legacy_min",
           "legacy_max", "cmp_key"]

_NUMBERS = (int, float, complex)

# Type names that the old interpreter spelled differently; they decide the order of unrelated types.
_OLD_TYPE_NAMES = {"method": "instancemethod", "bytes": "str"}


def _sign(value):
    if value < 0:
        return -1
    if value > 0:
        return 1
    return 0


def _type_name(value):
    # Numbers sort before every other type except None: the old rule gave them an empty name.
    if isinstance(value, _NUMBERS):
        return ""
    name = type(value).__name__
    return _OLD_TYPE_NAMES.get(name, name)


def _unrelated(a, b):
    """Orders two values that have no comparison of their own."""
    if type(a) is type(b):
        return _sign(id(a) - id(b))
    if a is None:
        return -1
    if b is None:
        return 1
    name_a, name_b = _type_name(a), _type_name(b)
    if name_a != name_b:
        return -1 if name_a < name_b else 1
    return _sign(id(type(a)) - id(type(b)))


def _sequence_cmp(a, b):
    for x, y in zip(a, b):
        if not _equal(x, y):
            return cmp2(x, y)
    return _sign(len(a) - len(b))


def _equal(x, y):
    try:
        return x is y or x == y
    except TypeError:
        return False


def _smallest_difference(a, b):
    """The smallest key of a whose value differs in b (or is missing there): (found, key, value)."""
    found = False
    found_key = found_value = None
    missing = object()
    for key, value in a.items():
        if found and cmp2(key, found_key) >= 0:
            continue
        other = b.get(key, missing)
        if other is missing or not _equal(value, other):
            found, found_key, found_value = True, key, value
    return found, found_key, found_value


def _dict_cmp(a, b):
    if len(a) != len(b):
        return _sign(len(a) - len(b))
    found, key_a, value_a = _smallest_difference(a, b)
    if not found:
        return 0
    found, key_b, value_b = _smallest_difference(b, a)
    result = cmp2(key_a, key_b) if found else 1
    if result == 0:
        result = cmp2(value_a, value_b)
    return result


def cmp2(a, b):
    """The old built-in cmp(): -1, 0 or 1 for any two values."""
    if a is b:
        return 0
    method = getattr(type(a), "__cmp__", None)
    if method is not None:
        result = method(a, b)
        if result is not NotImplemented:
            return _sign(result)
    method = getattr(type(b), "__cmp__", None)
    if method is not None:
        result = method(b, a)
        if result is not NotImplemented:
            return -_sign(result)
    if isinstance(a, (list, tuple)) and type(a) is type(b):
        return _sequence_cmp(a, b)
    if isinstance(a, dict) and isinstance(b, dict):
        return _dict_cmp(a, b)
    try:
        if a == b:
            return 0
        if a < b:
            return -1
        if a > b:
            return 1
    except TypeError:
        pass
    return _unrelated(a, b)


cmp_key = functools.cmp_to_key(cmp2)


def lt(a, b):
    try:
        return a < b
    except TypeError:
        return cmp2(a, b) < 0


def le(a, b):
    try:
        return a <= b
    except TypeError:
        return cmp2(a, b) <= 0


def gt(a, b):
    try:
        return a > b
    except TypeError:
        return cmp2(a, b) > 0


def ge(a, b):
    try:
        return a >= b
    except TypeError:
        return cmp2(a, b) >= 0


_CHAIN_OPS = {
    "<": lt, "<=": le, ">": gt, ">=": ge,
    "==": lambda a, b: a == b, "!=": lambda a, b: a != b,
    "is": lambda a, b: a is b, "is not": lambda a, b: a is not b,
    "in": lambda a, b: a in b, "not in": lambda a, b: a not in b,
}


def chain(first, *rest):
    """A chained comparison whose operands were all evaluated up front: chain(a, '<', b, '<=', c).

    Used only where the translated code cannot keep a temporary (module and class level), so the
    operands lose their short-circuit evaluation but never their order."""
    left = first
    result = True
    for index in range(0, len(rest), 2):
        right = rest[index + 1]
        result = _CHAIN_OPS[rest[index]](left, right)
        if not result:
            return result
        left = right
    return result


def _composed_key(cmp, key):
    if cmp is None:
        return key
    cmp_as_key = functools.cmp_to_key(cmp)
    if key is None:
        return cmp_as_key
    return lambda item: cmp_as_key(key(item))


def sort_list(items, cmp=None, key=None, reverse=False):
    """list.sort with the old signature sort(cmpfunc, key, reverse) and mixed-type ordering."""
    if cmp is not None:
        items.sort(key=_composed_key(cmp, key), reverse=reverse)
        return
    try:
        # Sorting a copy keeps the list untouched (and the sort stable) when Python 3 gives up half way.
        ordered = sorted(items, key=key, reverse=reverse)
    except TypeError:
        ordered = sorted(items, key=_composed_key(cmp2, key), reverse=reverse)
    items[:] = ordered


def legacy_sorted(iterable, cmp=None, key=None, reverse=False):
    items = list(iterable)
    sort_list(items, cmp, key, reverse)
    return items


def _extreme(native, args, kwargs):
    if len(args) == 1:
        args = (list(args[0]),)
    try:
        return native(*args, **kwargs)
    except TypeError:
        key = kwargs.pop("key", None)
        return native(*args, key=_composed_key(cmp2, key), **kwargs)


def legacy_min(*args, **kwargs):
    return _extreme(min, args, kwargs)


def legacy_max(*args, **kwargs):
    return _extreme(max, args, kwargs)
