"""The old `re` module over Python 3's: str patterns see only ASCII letters, digits and blanks
(what the old engine did for byte strings), re.LOCALE means the C locale, escape() escapes every
character that is not an ASCII letter or digit, split() and sub() skip empty matches that touch
the previous match, and a replacement template keeps unknown escapes such as \\d as they are.

Patterns are read as the old engine read them: a group of global flags such as (?i) may stand
anywhere in the pattern (Python 3 takes them only at the start) and applies to the whole of it,
and an escaped ASCII letter that has no meaning (\\q) stands for the letter.
"""

import re as _re

from .. import strings as _strings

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


_INLINE_FLAGS = {"i": _re.IGNORECASE, "L": 0, "m": _re.MULTILINE, "s": _re.DOTALL, "u": _re.UNICODE,
                 "x": _re.VERBOSE}
# Escapes of ASCII letters that mean something to Python 3's engine. \u, \U and \N did not exist
# in the old one: there they stood for the letter.
_LETTER_ESCAPES = frozenset("abfnrtvAbBdDsSwWZ")


def _old_pattern(pattern):
    """The pattern with its global flag groups taken out (their flags returned beside it) and the
    escapes that the old engine read as plain letters replaced by the letters."""
    if "(?" not in pattern and "\\" not in pattern:
        return pattern, 0
    flags = 0
    pieces = []
    index = 0
    length = len(pattern)
    in_class = False
    while index < length:
        char = pattern[index]
        if char == "\\" and index + 1 < length:
            following = pattern[index + 1]
            if following.isascii() and following.isalpha() and following not in _LETTER_ESCAPES:
                pieces.append(following)
            else:
                pieces.append(pattern[index:index + 2])
            index += 2
            continue
        if in_class:
            if char == "]":
                in_class = False
        elif char == "[":
            in_class = True
            pieces.append(char)
            index += 1
            # A ] right after [ or [^ is a member of the class, not its end.
            if index < length and pattern[index] == "^":
                pieces.append("^")
                index += 1
            if index < length and pattern[index] == "]":
                pieces.append("]")
                index += 1
            continue
        elif char == "(" and pattern.startswith("(?", index):
            end = index + 2
            while end < length and pattern[end] in _INLINE_FLAGS:
                end += 1
            if end > index + 2 and end < length and pattern[end] == ")":
                for letter in pattern[index + 2:end]:
                    flags |= _INLINE_FLAGS[letter]
                index = end + 1
                continue
        pieces.append(char)
        index += 1
    return "".join(pieces), flags


_compiled = {}
_COMPILED_LIMIT = 512


def _flags(pattern, flags):
    flags &= ~(_re.LOCALE | TEMPLATE)
    if isinstance(pattern, str) and not flags & _re.UNICODE:
        flags |= _re.ASCII
    return flags


def compile(pattern, flags=0):
    if isinstance(pattern, _Pattern):
        return pattern
    key = (type(pattern), pattern, flags)
    compiled = _compiled.get(key)
    if compiled is None:
        text = pattern
        if isinstance(pattern, str):
            text, inline = _old_pattern(pattern)
            flags |= inline
        compiled = _re.compile(text, _flags(text, flags))
        if len(_compiled) >= _COMPILED_LIMIT:
            _compiled.clear()
        _compiled[key] = compiled
    return compiled


def match(pattern, string, flags=0):
    return compile(pattern, flags).match(string)


def search(pattern, string, flags=0):
    return compile(pattern, flags).search(string)


def findall(pattern, string, flags=0):
    return compile(pattern, flags).findall(string)


def finditer(pattern, string, flags=0):
    return compile(pattern, flags).finditer(string)


def purge():
    _compiled.clear()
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
    return _strings.join(string[:0], pieces), done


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
