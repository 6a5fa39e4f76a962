"""The old name of `_thread`, which is unchanged."""

from _thread import *  # noqa: F401,F403
