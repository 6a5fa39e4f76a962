"""The old name of `copyreg`, which is unchanged."""

from copyreg import *  # noqa: F401,F403
from copyreg import __all__  # noqa: F401
