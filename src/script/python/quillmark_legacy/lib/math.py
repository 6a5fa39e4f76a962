"""The old `math` module: Python 3's, except that floor() and ceil() return floats again, so
that `math.floor(x) / 2` stays a float division."""

import math as _math
from math import *  # noqa: F401,F403


def floor(x):
    return float(_math.floor(x))


def ceil(x):
    return float(_math.ceil(x))
