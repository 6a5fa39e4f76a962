"""The old `sets` module: its classes are the built-in set types now."""

__all__ = ["BaseSet", "Set", "ImmutableSet"]

Set = set
ImmutableSet = frozenset
BaseSet = (set, frozenset)
