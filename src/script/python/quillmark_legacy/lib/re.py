"""The old `re` module over Python 3's: str patterns see only ASCII letters, digits and blanks
(what the old engine did for byte strings), re.LOCALE means the C locale, escape() escapes every
character that is not an ASCII letter or digit, split() and sub() skip empty matches that touch
the previous match, and a replacement template keeps unknown escapes such as \\d as they are."""

import re as _re

__all__ = [
    "match", "search", "sub", "subn", "split", "findall", "finditer", "compile", "purge",
    "template", "escape", "error", "I", "L", "M", "S", "U", "X", "T", "IGNORECASE", "LOCALE",
    "MULTILINE", "DOTALL", "UNICODE", "VERBOSE", "TEMPLATE",
]

I = IGNORECASE = _re.IGNORECASE
L = LOCALE = 0  # the C locale: the same as the ASCII rules applied to every str pattern
M = MULTILINE = _re.MULTILINE
S = DOTALL = _re.DOTALL
U = UNICODE = _re.UNICODE
X = VERBOSE = _re.VERBOSE
T = TEMPLATE = 1
error = _re.error

_Pattern = _re.Pattern


def _flags(pattern, flags):
    flags &= ~(_re.LOCALE | TEMPLATE)
    if isinstance(pattern, str) and not flags & _re.UNICODE:
        flags |= _re.ASCII
    return flags


def compile(pattern, flags=0):
    if isinstance(pattern, _Pattern):
        return pattern
    return _re.compile(pattern, _flags(pattern, flags))


def match(pattern, string, flags=0):
    return compile(pattern, flags).match(string)


def search(pattern, string, flags=0):
    return compile(pattern, flags).search(string)


def findall(pattern, string, flags=0):
    return compile(pattern, flags).findall(string)


def finditer(pattern, string, flags=0):
    return compile(pattern, flags).finditer(string)


def purge():
    _re.purge()


def template(pattern, flags=0):
    return compile(pattern, flags)


def escape(pattern):
    return "".join(char if char.isascii() and char.isalnum() else ("\\000" if char == "\0" else "\\" + char)
                   for char in pattern)


_KNOWN_ESCAPES = frozenset("abfnrtvxg0123456789\\")
_TEMPLATE_ESCAPE = _re.compile(r"\\(.)", _re.DOTALL)


def _old_template(repl):
    if "\\" not in repl:
        return repl
    return _TEMPLATE_ESCAPE.sub(
        lambda found: found.group(0) if found.group(1) in _KNOWN_ESCAPES or not found.group(1).isascii()
        or not found.group(1).isalpha() else "\\" + found.group(0),
        repl)


def _matches(pattern, string):
    """The matches the old engine found: an empty match right after the previous match is skipped."""
    end = -1
    for found in pattern.finditer(string):
        if found.start() == found.end() == end:
            continue
        end = found.end()
        yield found


def subn(pattern, repl, string, count=0, flags=0):
    pattern = compile(pattern, flags)
    if isinstance(repl, str):
        repl = _old_template(repl)
        expand = lambda found: found.expand(repl)  # noqa: E731
    else:
        expand = repl
    pieces = []
    position = 0
    done = 0
    for found in _matches(pattern, string):
        if count and done >= count:
            break
        pieces.append(string[position:found.start()])
        pieces.append(expand(found))
        position = found.end()
        done += 1
    pieces.append(string[position:])
    return "".join(pieces), done


def sub(pattern, repl, string, count=0, flags=0):
    return subn(pattern, repl, string, count, flags)[0]


def split(pattern, string, maxsplit=0, flags=0):
    pattern = compile(pattern, flags)
    pieces = []
    position = 0
    done = 0
    for found in _matches(pattern, string):
        if found.start() == found.end():
            continue  # the old split never split at an empty match
        if maxsplit and done >= maxsplit:
            break
        pieces.append(string[position:found.start()])
        pieces.extend(found.groups())
        position = found.end()
        done += 1
    pieces.append(string[position:])
    return pieces
