"""Runs game scripts written for the old Python 2 interpreter on the embedded Python 3.

The game finder creates a LegacyLoader for every game module in legacy mode. The script host calls
clean_traceback (or clean_exception) on a script error before formatting it, so that the report
shows the script's lines and none of the runtime helpers that translated code calls.
"""

from .cache import TRANSLATOR_VERSION, default_cache_dir
from .loader import LegacyLoader
from .tracebacks import clean_exception, clean_traceback

__all__ = ["LegacyLoader", "clean_traceback", "clean_exception", "default_cache_dir", "TRANSLATOR_VERSION"]
