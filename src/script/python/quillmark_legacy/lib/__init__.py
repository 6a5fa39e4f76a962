"""The old library modules that Python 3 removed or changed. Translated scripts import these in
place of the old names; astpass.LEGACY_MODULES lists them."""
