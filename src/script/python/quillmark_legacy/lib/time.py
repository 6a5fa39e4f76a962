"""The old `time` module: Python 3's, plus clock(), the processor-time call that old game
scripts used as a fine timer."""

from time import *  # noqa: F401,F403
from time import perf_counter as clock  # noqa: F401
