"""The old name of `queue`, which is unchanged."""

from queue import *  # noqa: F401,F403
from queue import __all__  # noqa: F401
