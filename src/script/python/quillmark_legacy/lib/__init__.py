"""The old standard modules that Python 3 removed or changed; translated scripts import these in
place of `string`, `types`, `re`, `sets`, `traceback`, `time` and `math`."""
