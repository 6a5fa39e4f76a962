"""Hash objects of the old md5 and sha modules: they take and give 8-bit strings (latin-1 text)."""

import hashlib


class _Digest:
    def __init__(self, algorithm, state):
        self._algorithm = algorithm
        self._state = state
        self.digest_size = self.digestsize = state.digest_size

    def update(self, text):
        self._state.update(text.encode("latin-1"))

    def digest(self):
        return self._state.digest().decode("latin-1")

    def hexdigest(self):
        return self._state.hexdigest()

    def copy(self):
        return _Digest(self._algorithm, self._state.copy())


def make_module(algorithm):
    """The old module's new(), its other name for new(), digest_size and blocksize."""

    def new(text=""):
        digest = _Digest(algorithm, hashlib.new(algorithm))
        if text:
            digest.update(text)
        return digest

    return new, new, hashlib.new(algorithm).digest_size, 1
