"""The old `random` module: Python 3's generator, which gives the same random() numbers as the old
one for the same integer seed, with the old ways of turning them into integers and choices:
randrange(), randint(), choice(), shuffle() and sample() scale random() and truncate, where
Python 3 draws random bits, so a seeded game gets the sequence it always got."""

import random as _random
from random import *  # noqa: F401,F403

__all__ = [name for name in _random.__all__ if name != "SystemRandom"] + ["Random", "WichmannHill"]


class Random(_random.Random):
    def randrange(self, start, stop=None, step=1):
        istart = int(start)
        if istart != start:
            raise ValueError("non-integer arg 1 for randrange()")
        if stop is None:
            if istart > 0:
                return int(self.random() * istart)
            raise ValueError("empty range for randrange()")
        istop = int(stop)
        if istop != stop:
            raise ValueError("non-integer stop for randrange()")
        if step == 1:
            if istart < istop:
                return istart + int(self.random() * (istop - istart))
            raise ValueError("empty range for randrange()")
        istep = int(step)
        if istep != step:
            raise ValueError("non-integer step for randrange()")
        if istep > 0:
            n = (istop - istart + istep - 1) // istep
        elif istep < 0:
            n = (istop - istart + istep + 1) // istep
        else:
            raise ValueError("zero step for randrange()")
        if n <= 0:
            raise ValueError("empty range for randrange()")
        return istart + istep * int(self.random() * n)

    def randint(self, a, b):
        return self.randrange(a, b + 1)

    def choice(self, seq):
        return seq[int(self.random() * len(seq))]

    def shuffle(self, x, random=None):
        if random is None:
            random = self.random
        for i in range(len(x) - 1, 0, -1):
            j = int(random() * (i + 1))
            x[i], x[j] = x[j], x[i]

    def sample(self, population, k):
        n = len(population)
        if not 0 <= k <= n:
            raise ValueError("sample larger than population")
        random = self.random
        result = [None] * k
        if n < 6 * k:
            # A pool the size of the population: each pick takes one out.
            pool = list(population)
            for i in range(k):
                j = int(random() * (n - i))
                result[i] = pool[j]
                pool[j] = pool[n - i - 1]
        else:
            # A few picks from a large population: draw again on a repeat.
            try:
                if n > 0:
                    (population[0], population[n // 2], population[n - 1])
            except (TypeError, KeyError):
                population = tuple(population)
            selected = {}
            for i in range(k):
                j = int(random() * n)
                while j in selected:
                    j = int(random() * n)
                result[i] = selected[j] = population[j]
        return result


WichmannHill = Random

_inst = Random()
seed = _inst.seed
random = _inst.random
uniform = _inst.uniform
randint = _inst.randint
choice = _inst.choice
randrange = _inst.randrange
sample = _inst.sample
shuffle = _inst.shuffle
normalvariate = _inst.normalvariate
lognormvariate = _inst.lognormvariate
expovariate = _inst.expovariate
vonmisesvariate = _inst.vonmisesvariate
gammavariate = _inst.gammavariate
gauss = _inst.gauss
betavariate = _inst.betavariate
paretovariate = _inst.paretovariate
weibullvariate = _inst.weibullvariate
getstate = _inst.getstate
setstate = _inst.setstate
getrandbits = _inst.getrandbits
triangular = _inst.triangular
