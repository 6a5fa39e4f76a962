"""The old `cPickle` module: the same as the legacy `pickle`."""

from .pickle import *  # noqa: F401,F403
from .pickle import HIGHEST_PROTOCOL, PickleError, PicklingError, UnpicklingError, __all__  # noqa: F401

BadPickleGet = UnpicklingError
