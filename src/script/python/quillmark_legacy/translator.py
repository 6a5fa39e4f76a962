"""Translation of old script source into Python 3 code objects.

Steps: line ends made plain \\n; tabs in indentation expanded to the next multiple of eight, as the
old tokenizer counted them (Python 3 refuses tabs mixed with spaces); the source parsed with the
fissix grammar of the old language; two rewrites that the fixers do not make (`raise E, V` in all
its forms, and the `True = 1` assignments of scripts older than the bool type, which are dropped);
the fissix fixers (the default set without `types`, as StringType must stay str, not bytes, and
without the fixers that rewrite the calls of a built-in by its name, which the legacy built-ins
make unnecessary); the Python 3 syntax tree rewritten by astpass; and the code compiled with every
line number mapped back to the script's own line, without column positions, which would point into
the translated text.

This module imports fissix, which is slow to load: only a cache miss imports it.
"""

import ast
import io
import re
import warnings

from fissix import pygram, pytree
from fissix.fixer_util import Call, Comma, Name
from fissix.pgen2 import parse as pgen_parse
from fissix.pgen2 import token, tokenize
from fissix.refactor import RefactoringTool, _detect_future_features, get_fixers_from_package

from .astpass import LegacyTransformer

__all__ = ["translate_source", "normalize_newlines"]

# types would make StringType bytes. The others rewrite what a name of the old built-ins means
# wherever the name occurs, also where it is a script's own function, parameter or global (a game's
# `def map(): ...` called as `map()` became `list(map())`), and some of them change the result
# (filter(lambda c: ..., s) became a list where the old filter gave a string for a string). The
# legacy built-ins (runtime.py) give the old results, so the names are left as the script wrote
# them: each finds the script's own object where there is one, else the legacy built-in.
# `.sort(...)` calls go to a helper that takes the old arguments (astpass), `.has_key(k)` likewise.
#
# The module renamings (imports, imports2, urllib) would give a script Python 3's module under an old
# name, with other results; astpass sends the old names to the legacy library or refuses them by
# name. dict and next rewrite method calls whatever the object: a class of the script that builds
# items() from its own iteritems() then called itself forever, and a class's next method was renamed
# away from getattr(obj, "next"); astpass leaves both to helpers that look at the object.
_EXCLUDED_FIXERS = frozenset("fissix.fixes.fix_" + name for name in (
    "types", "filter", "map", "zip", "apply", "reduce", "xrange", "raw_input", "input", "intern",
    "long", "basestring", "execfile", "reload", "standarderror", "sorted", "has_key", "imports",
    "imports2", "urllib", "dict", "next"))
_tool = None
_syms = pygram.python_symbols


def _refactoring_tool():
    global _tool
    if _tool is None:
        names = [name for name in get_fixers_from_package("fissix.fixes") if name not in _EXCLUDED_FIXERS]
        # Fixers marked explicit (buffer, idioms, set_literal, ws_comma) are not in the default set
        # and stay off because they are not named as explicit here.
        _tool = RefactoringTool(names)
        for fixer in _tool.pre_order + _tool.post_order:
            if type(fixer).__name__ == "FixUnicode":
                _literals_only(fixer)
    return _tool


def _literals_only(fixer):
    """The unicode fixer renames the names unicode and unichr, strips the u of unicode literals and
    escapes \\u in 8-bit strings. The names are left alone, as for the excluded fixers, and the u
    stays: astpass makes unicode literals values of the legacy unicode type, so that scripts can tell
    them from 8-bit strings. A b prefix (2.6 and later) is dropped: such a literal is an 8-bit
    string like any other."""
    transform = fixer.transform

    def literals(node, results):
        if node.type == token.NAME:
            return None
        value = node.value
        if value[0] in "uU":
            if value[1] not in "rR":
                return None
            new = node.clone()
            new.value = "u" + _raw_unicode_body(value[2:])
            return new
        if value[0] in "bB":
            node.value = value[1:]
        return transform(node, results)

    fixer.transform = literals


def _raw_unicode_body(quoted):
    """The quoted part of a raw unicode literal, written for a plain unicode literal: backslashes
    stand for themselves, except that an odd run of them before u or U starts an escape."""
    quote = quoted[:3] if quoted[:3] in ('"""', "'''") else quoted[0]
    body = quoted[len(quote):-len(quote)]

    def run(found):
        count = len(found.group(1))
        after = found.group(2)
        if after in ("u", "U") and count % 2:
            return "\\\\" * (count - 1) + "\\" + after
        return "\\\\" * count + ("\\" + after if after == quote[0] else after)

    return quote + _BACKSLASH_RUN.sub(run, body) + quote


_BACKSLASH_RUN = re.compile(r"(\\+)(.?)", re.DOTALL)


def normalize_newlines(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


def _lines(text):
    # Only \n ends a line: latin-1 text holds \x0c, \x1c and \x85 inside strings and comments.
    return text.split("\n")


def _expand_indentation(text):
    """Expands tabs in the indentation of every line that does not start inside a string."""
    if "\t" not in text:
        return text
    inside_string = set()
    try:
        for kind, _, start, end, _ in tokenize.generate_tokens(io.StringIO(text).readline):
            if kind == token.STRING and end[0] > start[0]:
                inside_string.update(range(start[0] + 1, end[0] + 1))
    except (tokenize.TokenError, IndentationError, SyntaxError):
        pass  # the parser reports the error with its line; expand what can be expanded
    lines = _lines(text)
    for index, line in enumerate(lines):
        if index + 1 in inside_string:
            continue
        body = line.lstrip(" \t\x0c")
        indent = line[: len(line) - len(body)]
        if "\t" in indent:
            # A form feed resets the column to zero for both tokenizers.
            indent = indent[indent.rfind("\x0c") + 1:]
            lines[index] = indent.expandtabs(8) + body
    return "\n".join(lines)


def _leaf(kind, value, lineno, prefix=""):
    leaf = pytree.Leaf(kind, value, prefix=prefix)
    leaf.lineno = lineno
    return leaf


def _rewrite_raise(node):
    """raise E, V [, T] -> raise __qm_raise__(E, V)[.with_traceback(T)]"""
    children = node.children
    if len(children) < 4 or children[2].type != token.COMMA:
        return
    lineno = node.get_lineno()
    exc = children[1].clone()
    exc.prefix = ""
    value = children[3].clone()
    value.prefix = " "
    call = Call(_leaf(token.NAME, "__qm_raise__", lineno), [exc, Comma(), value], prefix=" ")
    parts = [children[0].clone(), call]
    if len(children) >= 6:
        traceback = children[5].clone()
        traceback.prefix = ""
        trailer = pytree.Node(_syms.trailer, [_leaf(token.DOT, ".", lineno), Name("with_traceback")])
        arguments = pytree.Node(_syms.trailer, [_leaf(token.LPAR, "(", lineno), traceback,
                                                _leaf(token.RPAR, ")", lineno)])
        call = pytree.Node(_syms.power, [call, trailer, arguments])
        call.prefix = " "
        parts = [children[0].clone(), call]
    node.replace(pytree.Node(_syms.raise_stmt, parts, prefix=node.prefix))


_BOOL_NAMES = frozenset(("True", "False"))


def _only_bool_names(node):
    names = [leaf for leaf in node.leaves() if leaf.type == token.NAME]
    others = [leaf for leaf in node.leaves() if leaf.type not in (token.NAME, token.COMMA, token.LPAR,
                                                                  token.RPAR, token.LSQB, token.RSQB)]
    return bool(names) and not others and all(leaf.value in _BOOL_NAMES for leaf in names)


def _drop_bool_assignment(node):
    """`True = 1; False = 0`, and tuple forms of it, become pass: the names are constants now."""
    children = node.children
    if len(children) < 3 or children[1].type != token.EQUAL:
        return
    targets = children[0:-1:2]
    if all(_only_bool_names(target) for target in targets):
        node.replace(_leaf(token.NAME, "pass", node.get_lineno(), prefix=node.prefix))


def _mark_unicode_strings(node, every_string):
    """Adjacent literals make one unicode string when any of them is unicode, and Python 3 tells a
    unicode literal by the prefix of its first part; under unicode_literals every literal without
    a b prefix is unicode."""
    if node.type == token.STRING:
        strings = [node]
    elif _is_concatenation(node):
        strings = node.children
    else:
        return
    prefixes = [child.value[:2].lower() for child in strings]
    wanted = every_string and not any(prefix[0] == "b" for prefix in prefixes)
    if wanted or any(prefix[0] == "u" for prefix in prefixes):
        first = strings[0]
        if first.value[0] in "bB":
            first.value = first.value[1:]
        if first.value[0] not in "uU":
            first.value = "u" + first.value


def _is_concatenation(node):
    return node.type == _syms.atom and all(child.type == token.STRING for child in node.children)


def _prepare_tree(tree):
    every_string = "unicode_literals" in tree.future_features
    for node in list(tree.pre_order()):
        if node.parent is None and node is not tree:
            continue  # replaced with an ancestor
        if node.type == _syms.raise_stmt:
            _rewrite_raise(node)
        elif node.type == _syms.expr_stmt:
            _drop_bool_assignment(node)
        elif node.type == _syms.atom or (node.type == token.STRING and not _is_concatenation(node.parent)):
            _mark_unicode_strings(node, every_string)


def _render(tree):
    """The tree's text, and for every output line the script line it came from (1-based lists)."""
    pieces = []
    origin = {}
    line = 1
    for leaf in tree.leaves():
        pieces.append(leaf.prefix)
        line += leaf.prefix.count("\n")
        if leaf.lineno > 0 and line not in origin:
            origin[line] = leaf.lineno
        pieces.append(leaf.value)
        extra = leaf.value.count("\n")
        if leaf.lineno > 0:
            for offset in range(1, extra + 1):
                origin.setdefault(line + offset, leaf.lineno + offset)
        line += extra
    text = "".join(pieces)
    total = text.count("\n") + 2
    mapping = [0] * total
    previous = 1
    for number in range(1, total):
        previous = origin.get(number, previous)
        mapping[number] = previous
    return text, mapping


def _syntax_error(kind, message, filename, lineno, original_lines, offset=None):
    text = original_lines[lineno - 1] + "\n" if 0 < lineno <= len(original_lines) else None
    return kind(message, (filename, lineno, offset, text))


def _parse_old(text, filename, original_lines):
    tool = _refactoring_tool()
    features = _detect_future_features(text)
    driver = tool.driver
    if "print_function" in features:
        driver.grammar = pygram.python_grammar_no_print_statement
    try:
        tree = driver.parse_string(text)
    except pgen_parse.ParseError as error:
        lineno, column = error.context[1]
        raise _syntax_error(SyntaxError, "invalid syntax", filename, lineno, original_lines,
                            column + 1) from None
    except tokenize.TokenError as error:
        message, (lineno, _) = error.args
        raise _syntax_error(SyntaxError, message, filename, lineno, original_lines) from None
    except IndentationError as error:
        raise _syntax_error(IndentationError, error.msg, filename, error.lineno or 1, original_lines) from None
    finally:
        driver.grammar = tool.grammar
    tree.future_features = features
    _prepare_tree(tree)
    tool.refactor_tree(tree, filename)
    return tree, features


def translate_source(text, filename, mode="exec"):
    """Compiles old source text (latin-1 decoded) into a code object.

    mode is "exec" for modules and exec strings, "eval" or "single" as for compile(). Raises
    SyntaxError with the script's own file, line and text."""
    original = normalize_newlines(text)
    original_lines = _lines(original)
    source = _expand_indentation(original)
    if not source.endswith("\n"):
        source += "\n"
    tree, features = _parse_old(source, filename, original_lines)
    translated, mapping = _render(tree)

    def original_line(number):
        return mapping[min(max(number, 1), len(mapping) - 1)]

    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            module = ast.parse(translated, filename, mode if mode != "single" else "exec")
    except SyntaxError as error:
        lineno = original_line(error.lineno or 1)
        raise _syntax_error(type(error), error.msg, filename, lineno, original_lines) from None
    if mode == "single":
        module = ast.Interactive(body=module.body)
    module = LegacyTransformer("division" in features).visit(module)
    ast.fix_missing_locations(module)
    for node in ast.walk(module):
        lineno = getattr(node, "lineno", None)
        if lineno is None:
            continue
        node.lineno = original_line(lineno)
        node.end_lineno = max(original_line(getattr(node, "end_lineno", None) or lineno), node.lineno)
        node.col_offset = node.end_col_offset = -1
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            return compile(module, filename, mode, dont_inherit=True)
    except SyntaxError as error:
        raise _syntax_error(type(error), error.msg, filename, error.lineno or 1, original_lines) from None
