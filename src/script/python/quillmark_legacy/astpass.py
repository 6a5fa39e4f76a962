"""The second translation step: gives old meanings to Python 3 syntax tree nodes.

The fixers have made the source Python 3 syntax; what syntax alone cannot decide is left to the
runtime. Division, ordering comparisons, % on strings, str(), the str methods that depend on
character classes, list.sort, dict.has_key and the other dict methods, next(), raise and except
become calls to helpers that look at the values (see runtime.py); unicode literals become values of
the legacy unicode type; imports of old modules get the legacy library (lib/), and an old module
that it does not have is refused by name; classes that define __cmp__, __div__, __getslice__ or
next get a decorator that adds the Python 3 methods; a generator ends when StopIteration escapes
its body, as it used to.
"""

import ast
import copy

from .strings import METHODS as _STRING_METHODS

__all__ = ["LegacyTransformer", "LEGACY_MODULES", "REFUSED_MODULES"]

_PACKAGE = __name__.rpartition(".")[0]
# Old modules that the legacy library has (lib/<name>.py): an import of one of these names gets it.
LEGACY_MODULES = frozenset((
    "string", "types", "re", "sets", "traceback", "time", "math", "UserDict", "UserList",
    "UserString", "StringIO", "cStringIO", "ConfigParser", "colorsys", "operator", "exceptions",
    "random", "pickle", "cPickle", "copy_reg", "Queue", "thread", "md5", "sha", "__builtin__",
    "struct", "binascii", "zlib", "base64", "pprint", "urllib", "urlparse",
))
# Modules of the old library that Python 3 removed or renamed and the legacy library does not have.
# Python 3's module of the new name would give other results under the old one, so an import of one
# of these fails with an ImportError that names it, unless the game has a module of that name.
REFUSED_MODULES = frozenset((
    "SocketServer", "repr", "FileDialog", "tkFileDialog", "SimpleDialog", "tkSimpleDialog",
    "tkColorChooser", "tkCommonDialog", "Dialog", "Tkdnd", "tkFont", "tkMessageBox",
    "ScrolledText", "Tkconstants", "Tix", "ttk", "Tkinter", "turtle", "markupbase", "_winreg",
    "dummy_thread", "anydbm", "whichdb", "dbhash", "dumbdbm", "dbm", "gdbm", "bsddb",
    "xmlrpclib", "DocXMLRPCServer", "SimpleXMLRPCServer", "httplib", "htmlentitydefs",
    "HTMLParser", "Cookie", "cookielib", "BaseHTTPServer", "SimpleHTTPServer", "CGIHTTPServer",
    "commands", "robotparser", "urllib2", "new", "popen2", "mimetools", "rfc822", "sgmllib",
    "htmllib", "whrandom", "regex", "regsub", "posixfile", "statcache", "xmllib", "mimify",
    "MimeWriter", "multifile", "mutex", "dircache", "fpformat", "user", "compiler", "stringold",
    "strop", "cmpcache", "dospath", "macpath", "reconvert", "tzparse", "audiodev", "sunaudio",
    "linuxaudiodev", "timing", "imputil", "ihooks", "rexec", "Bastion", "gopherlib", "mhlib",
))

_ORDERING = {ast.Lt: "lt", ast.LtE: "le", ast.Gt: "gt", ast.GtE: "ge"}
_OPERATOR_TEXT = {
    ast.Lt: "<", ast.LtE: "<=", ast.Gt: ">", ast.GtE: ">=", ast.Eq: "==", ast.NotEq: "!=",
    ast.Is: "is", ast.IsNot: "is not", ast.In: "in", ast.NotIn: "not in",
}
_CLASS_SPECIALS = frozenset(("__cmp__", "__div__", "__rdiv__", "__idiv__", "__getslice__",
                             "__setslice__", "__delslice__", "next"))
# Method calls without arguments that go to a helper of the same name: the dict methods that used
# to return lists or iterators, and the old iterator protocol.
_NO_ARGUMENT_METHODS = frozenset(("keys", "values", "items", "iterkeys", "itervalues", "iteritems",
                                  "next"))
# Calls of these names get the name's value as their first argument (see visit_Call).
_CONVERSIONS = frozenset(("str", "unicode"))


def _helper(name):
    return ast.Name(id="__qm_" + name + "__", ctx=ast.Load())


def _call(name, args, keywords=()):
    return ast.Call(func=_helper(name), args=list(args), keywords=list(keywords))


def _is_simple(node):
    """True for operands that can be evaluated twice without a visible difference."""
    while isinstance(node, ast.Attribute):
        node = node.value
    return isinstance(node, (ast.Name, ast.Constant))


def _slice_value(node):
    """A subscript's index as an ordinary expression (a slice becomes a slice object)."""
    if isinstance(node, ast.Slice):
        none = ast.Constant(value=None)
        return ast.Call(func=ast.Name(id="slice", ctx=ast.Load()),
                        args=[node.lower or none, node.upper or copy.copy(none), node.step or copy.copy(none)],
                        keywords=[])
    if isinstance(node, ast.Tuple):
        return ast.Tuple(elts=[_slice_value(item) for item in node.elts], ctx=ast.Load())
    return node


def _load(node):
    node = copy.deepcopy(node)
    for child in ast.walk(node):
        if hasattr(child, "ctx"):
            child.ctx = ast.Load()
    return node


class LegacyTransformer(ast.NodeTransformer):
    """Rewrites one module (or exec/eval string) in place."""

    def __init__(self, true_division=False):
        self.true_division = true_division
        self.scopes = ["module"]
        self.iterable_depth = 0
        self.temporaries = 0

    # --- Scopes -------------------------------------------------------------------------------

    def _visit_list(self, nodes):
        result = []
        for node in nodes:
            node = self.visit(node)
            if node is None:
                continue
            if isinstance(node, list):
                result.extend(node)
            else:
                result.append(node)
        return result

    def _in_scope(self, kind, visit):
        self.scopes.append(kind)
        saved_depth, self.iterable_depth = self.iterable_depth, 0
        try:
            return visit()
        finally:
            self.scopes.pop()
            self.iterable_depth = saved_depth

    def _temporaries_allowed(self):
        # A temporary (:=) is kept only where it stays invisible: in a function's own locals. At
        # module and class level it would become a global or an attribute, and Python forbids it
        # in comprehension iterables and in comprehensions directly inside a class.
        if self.iterable_depth:
            return False
        for kind in reversed(self.scopes):
            if kind != "comprehension":
                return kind == "function"
        return False

    def visit_Module(self, node):
        _mark_docstring(node.body)
        node.body = self._visit_list(node.body)
        return node

    def visit_FunctionDef(self, node):
        node.decorator_list = self._visit_list(node.decorator_list)
        node.args = self.visit(node.args)
        _mark_docstring(node.body)
        node.body = self._in_scope("function", lambda: self._visit_list(node.body))
        if _is_generator(node):
            node.body = _ending_at_stop_iteration(node.body)
        return node

    visit_AsyncFunctionDef = visit_FunctionDef

    def visit_Lambda(self, node):
        node.args = self.visit(node.args)
        node.body = self._in_scope("function", lambda: self.visit(node.body))
        return node

    def visit_ClassDef(self, node):
        node.decorator_list = self._visit_list(node.decorator_list)
        node.bases = self._visit_list(node.bases)
        node.keywords = self._visit_list(node.keywords)
        _mark_docstring(node.body)
        node.body = self._in_scope("class", lambda: self._visit_list(node.body))
        defined = set()
        for statement in node.body:
            if isinstance(statement, (ast.FunctionDef, ast.AsyncFunctionDef)):
                defined.add(statement.name)
            elif isinstance(statement, ast.Assign):
                defined.update(target.id for target in statement.targets if isinstance(target, ast.Name))
        if defined & _CLASS_SPECIALS:
            # Innermost decorator: it sees the class as the body made it.
            node.decorator_list.append(ast.copy_location(_helper("class"), node))
        return node

    def _visit_comprehension(self, node, parts):
        generators = node.generators
        self.iterable_depth += 1
        generators[0].iter = self.visit(generators[0].iter)
        self.iterable_depth -= 1

        def inner():
            for index, generator in enumerate(generators):
                generator.target = self.visit(generator.target)
                if index:
                    self.iterable_depth += 1
                    generator.iter = self.visit(generator.iter)
                    self.iterable_depth -= 1
                generator.ifs = self._visit_list(generator.ifs)
            for part in parts:
                setattr(node, part, self.visit(getattr(node, part)))

        self._in_scope("comprehension", inner)
        return node

    def visit_ListComp(self, node):
        return self._visit_comprehension(node, ("elt",))

    def visit_SetComp(self, node):
        return self._visit_comprehension(node, ("elt",))

    visit_GeneratorExp = visit_SetComp

    def visit_DictComp(self, node):
        return self._visit_comprehension(node, ("key", "value"))

    # --- Expressions ----------------------------------------------------------------------------

    def visit_Constant(self, node):
        # A unicode literal becomes a value of the legacy unicode type; docstrings stay plain text.
        if node.kind == "u" and not getattr(node, "qm_docstring", False):
            return ast.copy_location(_call("u", [node]), node)
        return node

    def visit_BinOp(self, node):
        self.generic_visit(node)
        if isinstance(node.op, ast.Div) and not self.true_division:
            return ast.copy_location(_call("div", [node.left, node.right]), node)
        if isinstance(node.op, ast.Mod):
            left = node.left
            if not (isinstance(left, ast.Constant) and isinstance(left.value, (int, float))):
                return ast.copy_location(_call("mod", [node.left, node.right]), node)
        return node

    def visit_AugAssign(self, node):
        self.generic_visit(node)
        if not isinstance(node.op, ast.Div) or self.true_division:
            return node
        target = node.target
        if isinstance(target, ast.Name):
            new = ast.Assign(targets=[target], value=_call("idiv", [_load(target), node.value]))
        elif isinstance(target, ast.Attribute):
            new = ast.Expr(value=_call("idiv_attr", [target.value, ast.Constant(value=target.attr), node.value]))
        else:
            new = ast.Expr(value=_call("idiv_item", [target.value, _slice_value(target.slice), node.value]))
        return ast.copy_location(new, node)

    def _comparison(self, operator, left, right):
        name = _ORDERING.get(type(operator))
        if name is not None:
            return _call(name, [left, right])
        return ast.Compare(left=left, ops=[operator], comparators=[right])

    def _temporary(self):
        self.temporaries += 1
        return "__qm_c%d__" % self.temporaries

    def visit_Compare(self, node):
        self.generic_visit(node)
        if not any(type(operator) in _ORDERING for operator in node.ops):
            return node
        operands = [node.left] + node.comparators
        if len(node.ops) == 1:
            return ast.copy_location(self._comparison(node.ops[0], node.left, node.comparators[0]), node)
        if all(_is_simple(operand) for operand in operands[1:-1]):
            parts = [self._comparison(operator, operands[index] if index == 0 else _load(operands[index]),
                                      operands[index + 1])
                     for index, operator in enumerate(node.ops)]
            return ast.copy_location(ast.BoolOp(op=ast.And(), values=parts), node)
        if self._temporaries_allowed():
            parts = []
            left = operands[0]
            for index, operator in enumerate(node.ops):
                right = operands[index + 1]
                following = None
                if index < len(node.ops) - 1:
                    name = self._temporary()
                    right = ast.NamedExpr(target=ast.Name(id=name, ctx=ast.Store()), value=right)
                    following = ast.Name(id=name, ctx=ast.Load())
                parts.append(self._comparison(operator, left, right))
                left = following
            return ast.copy_location(ast.BoolOp(op=ast.And(), values=parts), node)
        arguments = [operands[0]]
        for operator, operand in zip(node.ops, operands[1:]):
            arguments += [ast.Constant(value=_OPERATOR_TEXT[type(operator)]), operand]
        return ast.copy_location(_call("chain", arguments), node)

    def visit_Call(self, node):
        self.generic_visit(node)
        func = node.func
        if isinstance(func, ast.Name):
            if func.id in _CONVERSIONS:
                # The helper gets what the name means where it is called: the built-in str (unicode
                # is the same type) converts the old way, a script's own function (or parameter)
                # called str is just called.
                node.func = ast.copy_location(_helper("str"), func)
                node.args.insert(0, func)
            return node
        if isinstance(func, ast.Attribute):
            name = func.attr
            if name in ("sort", "has_key"):
                helper = name
            elif name in _NO_ARGUMENT_METHODS and not node.args and not node.keywords:
                helper = "m_" + name
            elif name in _STRING_METHODS and (name != "translate" or len(node.args) == 2):
                helper = "s_" + name
            else:
                return node
            return ast.copy_location(_call(helper, [func.value] + node.args, node.keywords), node)
        return node

    # --- Statements -----------------------------------------------------------------------------

    def visit_Raise(self, node):
        self.generic_visit(node)
        exc = node.exc
        if exc is None or node.cause is not None or self._is_raise_helper(exc):
            return node
        node.exc = ast.copy_location(_call("raise", [exc]), exc)
        return node

    @staticmethod
    def _is_raise_helper(node):
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and node.func.attr == "with_traceback":
            node = node.func.value
        return (isinstance(node, ast.Call) and isinstance(node.func, ast.Name)
                and node.func.id == "__qm_raise__")

    def visit_ExceptHandler(self, node):
        self.generic_visit(node)
        if node.type is not None:
            node.type = ast.copy_location(_call("exc", [node.type]), node.type)
        if node.name is not None:
            # The old `except E, e` left e bound after the handler, and bound it to the raised
            # string's value for string exceptions.
            bind = ast.Assign(targets=[ast.Name(id=node.name, ctx=ast.Store())],
                              value=_call("excval", [ast.Name(id="__qm_e__", ctx=ast.Load())]))
            node.body.insert(0, ast.copy_location(bind, node))
            node.name = "__qm_e__"
        return node

    def visit_Import(self, node):
        checks = []
        for alias in node.names:
            top = alias.name.partition(".")[0]
            if alias.name in LEGACY_MODULES:
                alias.asname = alias.asname or alias.name
                alias.name = _PACKAGE + ".lib." + alias.name
            elif top in REFUSED_MODULES:
                checks.append(_refusal_check(top, node))
        return checks + [node] if checks else node

    def visit_ImportFrom(self, node):
        if node.level == 0 and node.module in LEGACY_MODULES:
            node.module = _PACKAGE + ".lib." + node.module
        elif node.level == 0 and node.module.partition(".")[0] in REFUSED_MODULES:
            return [_refusal_check(node.module.partition(".")[0], node), node]
        return node


def _refusal_check(name, node):
    """A statement before the import of a refused old module: it lets the import go on only when
    the game has a module of that name."""
    return ast.copy_location(ast.Expr(value=_call("old_module", [ast.Constant(value=name)])), node)


def _mark_docstring(body):
    if (body and isinstance(body[0], ast.Expr) and isinstance(body[0].value, ast.Constant)
            and isinstance(body[0].value.value, str)):
        body[0].value.qm_docstring = True


class _YieldFinder(ast.NodeVisitor):
    """Finds a yield of the function itself, not of a function, class or generator inside it."""

    found = False

    def visit_Yield(self, node):
        self.found = True

    visit_YieldFrom = visit_Yield

    def _skip(self, node):
        pass

    visit_FunctionDef = visit_AsyncFunctionDef = visit_Lambda = visit_ClassDef = _skip
    visit_GeneratorExp = visit_ListComp = visit_SetComp = visit_DictComp = _skip


def _is_generator(function):
    finder = _YieldFinder()
    for statement in function.body:
        finder.visit(statement)
    return finder.found


def _ending_at_stop_iteration(body):
    """The body of a generator inside `try: ... except StopIteration: return`: a StopIteration that
    the body raises, or lets out of a next() call, ends the iteration, as it did before Python 3
    made it a RuntimeError."""
    docstring = body[:1] if body and getattr(getattr(body[0], "value", None), "qm_docstring", False) else []
    body = body[len(docstring):] or [ast.Pass()]
    handler = ast.ExceptHandler(type=_helper("StopIteration"), name=None, body=[ast.Return(value=None)])
    guarded = ast.Try(body=body, handlers=[handler], orelse=[], finalbody=[])
    ast.copy_location(guarded, body[0])
    ast.copy_location(handler, body[-1])
    return docstring + [guarded]
