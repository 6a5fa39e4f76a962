# The table of old scripts that the legacy loader must run as the old interpreter did.
#
# Each entry is (name, source, expected). A script prints what it tests; its expected output comes
# from expected.json, which make_expected.py wrote by running every script once with Python 2.7.
# Where 2.7 no longer behaves like 2.3 (string exceptions), `expected` holds the 2.3 output by hand
# and the generator copies it.
#
# Sources are byte strings. Most are raw (br"..."), so they read exactly as the script's text;
# those that need tabs, carriage returns or 8-bit bytes spell them as escapes in a plain b"..."
# literal so that the bytes under test stay visible. This file is read by both interpreters.

CASES = [
    ("print_statement", br"""
import sys, StringIO
print "a", 1, 2.5
print "no newline",
print "after"
print "line\n",
print "next"
print ("tuple", 1)
print
f = StringIO.StringIO()
print >>f, "to file", 3
print >>f, "comma",
print >>f, "end"
sys.stdout.write(f.getvalue())
print >>sys.stdout, "stdout"
print 0.1 + 0.2, 1.0 / 3, 1e16, 1e15, 2.0, -0.0, 123456789012.0
print [0.1 + 0.2], (1.5,)
print "tab\t",
print "x"
""", None),

    ("exec_eval", br"""
exec "x = 7 / 2"
print x
ns = {}
exec "print 'in exec', 0777" in ns
exec "y = 1; z = 2" in ns
print ns["y"] + ns["z"]
print eval("7 / 2"), eval("`3` + 'x'"), eval("  1 <> 2")
code = compile("print 'compiled', 9 / 4", "<s>", "exec")
exec code
def f():
    exec "print 'in function', 5 / 2"
f()
""", None),

    ("old_syntax", br"""
print `42`, `"q"`, 1 <> 2, 2 <> 2
print 10L, 0777, 0xffL, 010 + 1
big = 12345678901234567890L
print big * 2
def f(a, (b, c), d=4):
    return a + b + c + d
print f(1, (2, 3))
g = lambda (x, y): x * y
print g((6, 7))
print map(lambda (k, v): k + v, [(1, 2), (3, 4)])
""", None),

    ("exceptions", br"""
try:
    raise ValueError, "bad value"
except ValueError, e:
    print "caught", e
print "still bound:", e
try:
    raise KeyError, ("k",)
except (KeyError, IndexError), e:
    print "tuple of types", e.args
class Oops:
    def __init__(self, why="unknown"):
        self.why = why
class BigOops(Oops):
    pass
try:
    raise BigOops, "disk"
except Oops, o:
    print "plain class", o.__class__.__name__, o.why
try:
    raise Oops
except Oops:
    print "bare plain class"
try:
    try:
        1 / 0
    except ZeroDivisionError:
        raise
except ZeroDivisionError, e:
    print "re-raised", e.__class__.__name__
def check():
    raise IndexError("index %d" % 3)
try:
    check()
except IndexError, e:
    print e
""", None),

    ("string_exceptions", br"""
error = "level.error"
try:
    raise error, "no lamp"
except error, value:
    print "caught", value
try:
    raise "oops"
except "oops":
    print "literal string"
try:
    try:
        raise "inner"
    except Exception:
        print "not here"
except:
    print "bare except catches it"
""", "caught no lamp\nliteral string\nbare except catches it\n"),

    ("true_false", br"""
try:
    True
except NameError:
    True = 1
    False = 0
True = 1; False = 0
True, False = 1, 0
print True == 1, False == 0, not True, True + True, 7 > False
""", None),

    ("division", br"""
print 7 / 2, -7 / 2, 7 / -2, 7.0 / 2, 7 / 2.0, True / 2, 7 // 2.0
a = 9
a /= 2
print a
b = 9.0
b /= 2
print b
class Box:
    pass
box = Box()
box.n = 17
box.n /= 4
items = [10, 20.0]
items[0] /= 3
items[1] /= 8
counts = {"k": 11}
counts["k"] /= 2
print box.n, items, counts["k"]
print divmod(-7, 2), -7 % 2, 2 ** -1
print "%d%%" % 50, "%s and %s" % (0.1 + 0.2, 2)
""", None),

    ("future_division", br"""
from __future__ import division
print 7 / 2, 7 // 2
x = 9
x /= 2
print x
""", None),

    ("class_methods", br"""
class Money:
    def __init__(self, cents):
        self.cents = cents
    def __cmp__(self, other):
        return cmp(self.cents, other.cents)
    def __div__(self, n):
        return Money(self.cents / n)
    def __repr__(self):
        return "Money(%d)" % self.cents
a, b = Money(5), Money(9)
print a < b, a > b, a == Money(5), a != b, a <= a, b >= a
print sorted([b, a, Money(7)])
print a / 2, b / 2
print max([a, b]), min(a, b)
class Row:
    def __init__(self, items):
        self.items = items
    def __getslice__(self, i, j):
        return self.items[i:j]
    def __len__(self):
        return len(self.items)
    def __nonzero__(self):
        return len(self.items) > 1
r = Row([1, 2, 3, 4])
print r[1:3], r[:-1], bool(r), bool(Row([1]))
""", None),

    ("round", br"""
print round(2.5), round(-2.5), round(0.5), round(1.5), round(-0.5)
print round(7), round(2.675, 2), round(0.125, 2), round(1234.5678, -2), round(-0.4)
print round(1e300, 2), round(5.5), type(round(3)).__name__
import math
print math.floor(2.5), math.ceil(2.1), math.floor(7.5) / 2, math.floor(-0.5), math.sqrt(16)
""", None),

    ("dict_methods", br"""
d = {"lamp": 1}
print d.has_key("lamp"), d.has_key("oil"), d.keys(), d.values(), d.items()
keys = d.keys()
keys.append("extra")
print keys
for k, v in d.iteritems():
    print k, v
print list(d.iterkeys()), list(d.itervalues())
e = {1: "a", 2: "b", 3: "c"}
for k in e.keys():
    if k != 2:
        del e[k]
print e
ks = e.keys() + [9]
print ks
""", None),

    ("builtin_lists", br"""
print range(5), range(1, 10, 3), range(3) + [3]
print map(str, [1, 2]), map(None, [1, 2], [3]), map(lambda x, y: (x, y), [1], [2, 3])
print filter(None, [0, 1, "", "x"]), filter(None, "a b"), filter(lambda c: c != "b", "abc")
print filter(lambda x: x > 1, (1, 2, 3)), zip([1, 2], "ab")
total = 0
for i in xrange(4):
    total = total + i
print total, list(xrange(3))
print apply(max, (3, 9)), apply(lambda a, b=0: a - b, (5,), {"b": 2})
print reduce(lambda a, b: a * b, [1, 2, 3, 4]), reduce(lambda a, b: a + b, [], 10)
print cmp(1, 2), cmp("b", "a"), cmp(3, 3)
print map(str, [0.5, 1.0 / 3]), oct(8), oct(0), oct(-8), coerce(1, 2.5), intern("a")
""", None),

    ("script_names_over_builtins", br"""
print str(1.0 / 3), filter(lambda c: c != "b", "abc")
def twice(filter, str):
    return filter(3), str(4), map(str, [5])
print twice(lambda n: n * 2, lambda n: -n)
class Shown:
    str = lambda value: "class level"
    text = str(1)
print Shown.text
def filter(items):
    return "own filter of %d" % len(items)
def str(value):
    return "own str"
print filter([1, 2]), str(5), map(str, [6])
""", None),

    ("script_names_over_old_builtins", br"""
print map(None, [1, 2], "a"), zip((1, 2), "ab"), apply(divmod, (7, 2)), range(2), range(3)[1:]
print sorted([1, 3, 2], lambda a, b: b - a), unicode(1.0 / 3), unichr(97), issubclass(KeyError, StandardError)
def twice(map, zip, apply, range):
    return map(1), zip(2), apply(3), range(4)
print twice(lambda n: n + 1, lambda n: [n], lambda n: -n, lambda n: "r%d" % n)
def level():
    return map(), zip([1], [2]), apply(max, [(1, 2)])
def map(*args):
    return "own map of %d" % len(args)
zip = lambda a, b: "own zip"
def apply(function, args):
    return "own apply"
print level(), map(lambda x: x, [1]), map(None, [1])
class Room:
    def has_key(self, key):
        return key == "door"
    def sort(self, first, second):
        return first + second
print Room().has_key("door"), Room().has_key("oil"), Room().sort("a", "b"), {1: 2}.has_key(1)
def reduce(items):
    return "own reduce"
def sorted(items, how):
    return "own sorted " + how
def input(event):
    return "event " + event
def long(value):
    return "own long"
def unicode(text, encoding):
    return "own unicode"
def xrange(count):
    return "own xrange"
def intern(name):
    return "own intern"
print reduce([1]), sorted([2, 1], "up"), input("click"), long(5), unicode("a", "b"), xrange(3), intern("x")
""", None),

    ("modules_reload_execfile", br"""
import sets, time
print sorted(sets.Set([2, 1])), len(sets.ImmutableSet([1, 1])), type(time.clock()).__name__
f = open("helper_mod.py", "w")
f.write("value = 7 / 2\n")
f.close()
import helper_mod
print helper_mod.value
f = open("helper_mod.py", "w")
f.write("value = 9 / 2\nprint 'reloaded',\n")
f.close()
same = reload(helper_mod)
print same is helper_mod, helper_mod.value
execfile("helper_mod.py")
print value
""", None),

    ("sorting", br"""
def by_length(a, b):
    return cmp(len(a), len(b))
words = ["ccc", "a", "bb"]
words.sort(by_length)
print words
words.sort()
print words
words.sort(lambda a, b: cmp(b, a))
print words
print sorted([3, 1, 2], cmp=lambda a, b: b - a)
print sorted(["b", "A", "c"], key=lambda s: s.lower(), reverse=True)
mixed = [3, "b", None, 1.5, [1], (1,), {}, "a", 2]
mixed.sort()
print mixed
print sorted([[2, "x"], [1, "y"], [2, 1]])
print min(3, "a", None), max([1, "z", [0]])
""", None),

    ("mixed_compare", br"""
print None < 0, None < None, 1 < "a", "a" < [], [] < (), {} < [], 0 > None
print [1, "a"] < [1, 2], (1, None) < (1, 0), 1.5 < "1", [] > {}
print cmp(None, 0), cmp("a", 1), cmp([], ()), cmp({}, {}), cmp({1: 2}, {1: 3})
x = 5
print 0 < x < 10, 0 < x < "a" < [], 1 < 2 > 3
def between(v):
    return 0 <= len(v) < 3
print between([1]), between("abcd")
print [n for n in [None, 3, "q"] if n > 1]
""", None),

    ("string_module", br"""
import string
from string import join, atoi
print string.upper("lamp"), string.lower("LAMP"), string.swapcase("AbC"), string.capitalize("oil can")
print string.split("a b  c"), string.split("a,b,c", ",", 1), string.splitfields("x:y", ":")
print join(["a", "b"]), string.join(["a", "b"], "-"), string.joinfields(["c", "d"], "+")
print atoi("42"), string.atoi("ff", 16), string.atoi("  -7 "), string.atof("2.5"), string.atol("9")
print string.strip("  x  "), string.lstrip("  x"), string.rstrip("x  ") + "|"
print string.find("lamp", "m"), string.rfind("aXa", "a"), string.index("abc", "c"), string.count("aaa", "a")
print string.replace("a-b-c", "-", "+"), string.replace("a-b-c", "-", "+", 1)
print string.zfill("42", 5), string.zfill(7, 3), string.ljust("a", 3) + "|", string.rjust("a", 3), string.center("a", 3) + "|"
print string.capwords("the keeper's lamp"), string.expandtabs("a\tb", 4)
table = string.maketrans("abc", "xyz")
print string.translate("aabbcc", table), string.translate("abcd", table, "d"), "abc".translate(table, "a")
print string.letters, string.lowercase, string.uppercase
print string.digits, string.hexdigits, string.octdigits
print repr(string.whitespace), len(string.printable), string.punctuation
try:
    string.atoi("1_0")
except ValueError:
    print "atoi rejects 1_0"
""", None),

    ("types_module", br"""
import types
from types import *
print type("") is types.StringType, type(u"") is UnicodeType, type(1) == IntType, type(1L) == LongType
print isinstance([], ListType), isinstance({}, DictType), type(()) is TupleType, type(None) is NoneType
print type(2.0) is FloatType, isinstance("s", StringTypes), type(len) is BuiltinFunctionType
def f():
    pass
print type(f) is FunctionType, type(types) is ModuleType, isinstance(types.StringType, TypeType)
""", None),

    ("unicode_long_file_stringio", br"""
import StringIO, cStringIO, os
print unicode("abc"), isinstance("x", basestring), isinstance(u"x", basestring), long(5), long("7")
print unicode("\xe0\xe1", "cp1251") == u"\u0430\u0431", u"\u0430\u0431".encode("cp1251") == "\xe0\xe1"
s = StringIO.StringIO()
s.write("one ")
s.write("two")
print s.getvalue()
c = cStringIO.StringIO("read me")
print c.read()
name = "legacy_file_case.tmp"
f = file(name, "w")
f.write("first\nsecond \xe9\n")
f.close()
f = open(name, "rb")
print repr(f.read())
f.close()
print [line for line in open(name)]
print isinstance(open(name), file)
os.remove(name)
""", None),

    ("eight_bit_bytes", b"""# -*- coding: cp1251 -*-
# \xca\xee\xec\xec\xe5\xed\xf2\xe0\xf0\xe8\xe9: a comment in cp1251
s = "\xcb\xe0\xec\xef\xe0 \xf1\xe2\xe5\xf2\xe8\xf2"
print s
print len(s), [ord(c) for c in s[:3]]
print "\\xff".upper() == "\\xff", "\\xe0".upper() == "\\xe0", "abc\\xe9".upper() == "ABC\\xe9"
print "a\\x85b\\xa0c d".split(), repr("\\xa0x\\xa0 ".strip()), repr("a\\x85".strip())
print "\\xe9".isalpha(), "\\xb2".isdigit(), "\\xa0".isspace(), " \\t".isspace(), "AB\\xc0".isupper()
print repr("a\\x0cb\\x85c\\nd".splitlines()), repr("x\\x1cy z".split())
print "\\xc0b".lower() == "\\xc0b", "\\xe9t\\xe9".title() == "\\xe9T\\xe9", "\\xe0bc".capitalize() == "\\xe0bc"
import re
print re.findall(r"\\w+", "\\xe0\\xe1 ab_1"), re.split(r"\\s+", "a\\xa0b c"), re.sub(r"\\d", "#", "a1\\xb2")
print re.match(r"[a-z]+", "ABC", re.I).group(), re.findall(r"\\w", "\\xe9", re.L)
print re.escape("a.b c_\\xe9"), re.sub("x*", "-", "abxd"), re.split("x*", "axbc")
print re.sub(r"(a)", r"\\1\\d", "cat")
print repr("%s|%5s|" % ("\\xe9", "\\xe0"))
""", None),

    ("tabs_and_line_ends", b"""
def f(n):
\tif n:
\t\tx = 1
\t        y = 2
        \treturn x + y
        return 0
print f(1), f(0)
class K:
    def m(self):
\treturn "tab in method"
print K().m()
s = '''keep\ttab
\tinside string'''
print repr(s)
if 1:\r
\tprint "crlf"\r
""", None),
]
