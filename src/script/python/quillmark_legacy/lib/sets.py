"""The old `sets` module: Set and ImmutableSet, classes of their own beside the built-in set types.

A set holds only hashable elements. A Set given as an element is frozen: an ImmutableSet with the
same elements goes in instead (and a Set is looked up or removed by its elements the same way), so
sets of sets work. The operators (|, &, -, ^ and the comparisons, which test for subsets) take only
sets of this module; the named methods take any iterable. A Set cannot be hashed, an ImmutableSet
can; cmp() of two sets is refused. repr() is the class name and the list of elements: Set([1, 2]).
"""

from ..strings import legacy_repr as _repr

__all__ = ["BaseSet", "Set", "ImmutableSet"]


def _frozen(element):
    """A hashable stand-in for an element: a Set becomes an ImmutableSet of its elements."""
    if isinstance(element, Set):
        return ImmutableSet(element)
    return element


class BaseSet:
    """What Set and ImmutableSet share; not made directly."""

    __slots__ = ("_data",)

    def __init__(self):
        if type(self) is BaseSet:
            raise TypeError("BaseSet is an abstract class.  Use Set or ImmutableSet.")

    def __len__(self):
        return len(self._data)

    def __repr__(self):
        return "%s(%s)" % (type(self).__name__, _repr(list(self._data)))

    __str__ = __repr__

    def __iter__(self):
        return iter(self._data)

    def __contains__(self, element):
        return _frozen(element) in self._data

    def __cmp__(self, other):
        raise TypeError("can't compare sets using cmp()")

    def __eq__(self, other):
        if isinstance(other, BaseSet):
            return self._data == other._data
        return False

    def __ne__(self, other):
        return not self == other

    def _other(self, other):
        if not isinstance(other, BaseSet):
            return NotImplemented
        return other._data

    def __le__(self, other):
        data = self._other(other)
        return data if data is NotImplemented else self._data <= data

    def __lt__(self, other):
        data = self._other(other)
        return data if data is NotImplemented else self._data < data

    def __ge__(self, other):
        data = self._other(other)
        return data if data is NotImplemented else self._data >= data

    def __gt__(self, other):
        data = self._other(other)
        return data if data is NotImplemented else self._data > data

    def _new(self, data):
        result = type(self).__new__(type(self))
        result._data = frozenset(data) if isinstance(result, ImmutableSet) else set(data)
        return result

    def _operator(combine):
        def method(self, other):
            data = self._other(other)
            if data is NotImplemented:
                return data
            return self._new(combine(self._data, data))
        return method

    __or__ = _operator(lambda a, b: a | b)
    __and__ = _operator(lambda a, b: a & b)
    __sub__ = _operator(lambda a, b: a - b)
    __xor__ = _operator(lambda a, b: a ^ b)
    del _operator

    def _elements(self, iterable):
        if isinstance(iterable, BaseSet):
            return iterable._data
        return frozenset(map(_frozen, iterable))

    def union(self, other):
        return self._new(self._data | self._elements(other))

    def intersection(self, other):
        return self._new(self._data & self._elements(other))

    def difference(self, other):
        return self._new(self._data - self._elements(other))

    def symmetric_difference(self, other):
        return self._new(self._data ^ self._elements(other))

    def issubset(self, other):
        return self._data <= self._elements(other)

    def issuperset(self, other):
        return self._data >= self._elements(other)

    def copy(self):
        return self._new(self._data)

    __copy__ = copy

    def __deepcopy__(self, memo):
        import copy

        result = self._new(copy.deepcopy(list(self._data), memo))
        memo[id(self)] = result
        return result

    def __reduce__(self):
        return (type(self), (list(self._data),))


class ImmutableSet(BaseSet):
    """A set that cannot change, and can therefore be an element or a key."""

    __slots__ = ("_hash",)

    def __init__(self, iterable=None):
        self._data = frozenset(map(_frozen, iterable)) if iterable is not None else frozenset()
        self._hash = None

    def __hash__(self):
        if self._hash is None:
            self._hash = hash(self._data)
        return self._hash

    def _new(self, data):
        result = type(self).__new__(type(self))
        result._data = frozenset(data)
        result._hash = None
        return result


class Set(BaseSet):
    """A set that can change."""

    __slots__ = ()

    def __init__(self, iterable=None):
        self._data = set(map(_frozen, iterable)) if iterable is not None else set()

    def __hash__(self):
        raise TypeError("Can't hash a Set, only an ImmutableSet.")

    def _in_place(combine):
        def method(self, other):
            data = self._other(other)
            if data is NotImplemented:
                return data
            combine(self._data, data)
            return self
        return method

    __ior__ = _in_place(set.__ior__)
    __iand__ = _in_place(set.__iand__)
    __isub__ = _in_place(set.__isub__)
    __ixor__ = _in_place(set.__ixor__)
    del _in_place

    def union_update(self, other):
        self._data |= self._elements(other)

    update = union_update

    def intersection_update(self, other):
        self._data &= self._elements(other)

    def difference_update(self, other):
        self._data -= self._elements(other)

    def symmetric_difference_update(self, other):
        self._data ^= self._elements(other)

    def clear(self):
        self._data.clear()

    def add(self, element):
        self._data.add(_frozen(element))

    def remove(self, element):
        self._data.remove(_frozen(element))

    def discard(self, element):
        self._data.discard(_frozen(element))

    def pop(self):
        return self._data.pop()

    def __as_immutable__(self):
        return ImmutableSet(self)
