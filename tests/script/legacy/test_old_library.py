"""Table tests of the old library modules and of the old semantics that scripts written against it
rely on. Each table is one old script: its setup, then rows of an expression and the text that the
old interpreter's repr() gave for the expression's value (or the name of the exception it raised).
The script is imported through the game's finder in legacy mode and evaluates every row."""

import importlib
import os
import unittest

from legacy_support import captured_stdout, game_folder, write_file

# name -> (setup source, [(expression, old result)])
TABLES = {
    "UserDict": (r'''
import UserDict
from UserDict import DictMixin
class Store(DictMixin):
    def __init__(self):
        self.d = {}
    def __getitem__(self, key):
        return self.d[key]
    def __setitem__(self, key, value):
        self.d[key] = value
    def __delitem__(self, key):
        del self.d[key]
    def keys(self):
        return self.d.keys()
store = Store()
store["a"] = 1
u = UserDict.UserDict({"x": 1})
u["y"] = 2
iterable = UserDict.IterableUserDict({"k": 3})
''', [
        ("sorted(u.keys())", "['x', 'y']"),
        ("u.has_key('x'), 'z' in u, u.get('z', 0), len(u)", "(True, False, 0, 2)"),
        ("UserDict.UserDict({'a': 1})", "{'a': 1}"),
        ("u == {'x': 1, 'y': 2}, u.copy().__class__.__name__", "(True, 'UserDict')"),
        ("[key for key in iterable], list(iterable.iteritems())", "(['k'], [('k', 3)])"),
        ("[key for key in u]", "KeyError"),
        ("store, store.items(), store.values()", "({'a': 1}, [('a', 1)], [1])"),
        ("store.has_key('a'), 'b' in store, store.get('b', 5), len(store)", "(True, False, 5, 1)"),
        ("store.setdefault('c', 3), store.pop('c'), store.keys()", "(3, 3, ['a'])"),
        ("list(store.iteritems()), store == {'a': 1}", "([('a', 1)], True)"),
        ("store.pop('nothing')", "KeyError"),
    ]),

    "UserList": (r'''
import UserList
l = UserList.UserList([3, 1, 2])
''', [
        ("l, l[0], len(l), l[1:].__class__.__name__", "([3, 1, 2], 3, 3, 'UserList')"),
        ("l + [4], [0] + l, l * 2", "([3, 1, 2, 4], [0, 3, 1, 2], [3, 1, 2, 3, 1, 2])"),
        ("l.sort(lambda a, b: b - a), l, l == [3, 2, 1], l < [4]", "(None, [3, 2, 1], True, True)"),
        ("l.append(0), l.pop(), l.index(2), 2 in l", "(None, 0, 1, True)"),
        ("l.reverse(), l, UserList.UserList('ab')", "(None, [1, 2, 3], ['a', 'b'])"),
    ]),

    "UserString": (r'''
import UserString
s = UserString.UserString("Lamp")
m = UserString.MutableString("oil")
''', [
        ("s, str(s), s.upper(), s.upper().__class__.__name__", "('Lamp', 'Lamp', 'LAMP', 'UserString')"),
        ("s[1:3], s + 's', 'a ' + s, s * 2", "('am', 'Lamps', 'a Lamp', 'LampLamp')"),
        ("s.find('m'), len(s), 'a' in s, s.split('a')", "(2, 4, True, ['L', 'mp'])"),
        ("s == 'Lamp', s < 'M', UserString.UserString(42) + '!'", "(True, True, '42!')"),
        ("UserString.UserString('\xe9a').upper()", r"'\xe9A'"),
        ("m.__setitem__(0, 'O'), m, m.immutable().__class__.__name__", "(None, 'Oil', 'UserString')"),
        ("hash(m)", "TypeError"),
    ]),

    "StringIO": (r'''
import StringIO
f = StringIO.StringIO()
f.write("hello")
f.write(42)
mixed = StringIO.StringIO()
''', [
        ("f.getvalue(), f.tell()", "('hello42', 7)"),
        ("f.seek(-2, 1), f.read()", "(None, '42')"),
        ("f.seek(-3, 2), f.tell(), f.read(1)", "(None, 4, 'o')"),
        ("f.seek(0), f.write('J'), f.getvalue()", "(None, None, 'Jello42')"),
        ("f.seek(9), f.write('x'), f.getvalue()", r"(None, None, 'Jello42\x00\x00x')"),
        ("f.seek(-100, 1), f.tell(), f.write(1.5), f.getvalue()[:4]", "(None, 0, None, '1.5l')"),
        ("StringIO.StringIO('a\\nb\\n').next(), list(StringIO.StringIO('a\\nb'))", r"('a\n', ['a\n', 'b'])"),
        ("StringIO.StringIO('a\\nb').readlines(), StringIO.StringIO('a\\nbc').readline(1)", r"(['a\n', 'b'], 'a')"),
        ("StringIO.StringIO('').next()", "StopIteration"),
        ("mixed.write('a'), mixed.write(u'b'), mixed.getvalue()", "(None, None, u'ab')"),
        ("f.close(), f.closed", "(None, True)"),
        ("f.read()", "ValueError"),
        ("type(StringIO).__name__, getattr(StringIO, 'StringIO') is StringIO.StringIO", "('module', True)"),
    ]),

    "cStringIO": (r'''
import cStringIO
from cStringIO import StringIO
o = cStringIO.StringIO()
o.write("ab")
''', [
        ("cStringIO.StringIO('in').read(), hasattr(cStringIO.StringIO('in'), 'write')", "('in', False)"),
        ("o.write(1)", "TypeError"),
        ("o.seek(-1, 1), o.read(), o.seek(0), o.write('x'), o.getvalue(), o.getvalue(True)",
         "(None, 'b', None, None, 'xb', 'x')"),
        ("StringIO('a\\nb').next(), list(StringIO('a\\nb'))", r"('a\n', ['a\n', 'b'])"),
        ("o.write(u'c'), o.getvalue()", "(None, 'xc')"),
    ]),

    "ConfigParser": (r'''
import ConfigParser, StringIO
TEXT = """# settings
[DEFAULT]
root = /game
[paths]
data = %(root)s/data ; where the data is
rate = 100%%
alone = 5%
both = %(root)s at 100%%
long = first
  second
; a comment
[paths]
extra = yes
Extra = on
"""
c = ConfigParser.ConfigParser()
c.readfp(StringIO.StringIO(TEXT))
raw = ConfigParser.RawConfigParser()
raw.readfp(StringIO.StringIO(TEXT))
safe = ConfigParser.SafeConfigParser()
safe.readfp(StringIO.StringIO(TEXT))
def parse(text):
    ConfigParser.ConfigParser().readfp(StringIO.StringIO(text))
''', [
        ("c.sections(), c.get('paths', 'data'), c.get('paths', 'Data', raw=1)",
         "(['paths'], '/game/data', '%(root)s/data')"),
        ("c.get('paths', 'rate'), c.get('paths', 'alone'), c.get('paths', 'both')",
         "('100%%', '5%', '/game at 100%')"),
        ("c.get('paths', 'long'), c.get('paths', 'extra'), c.getboolean('paths', 'extra')",
         r"('first\nsecond', 'on', True)"),
        ("sorted(c.options('paths'))", "['alone', 'both', 'data', 'extra', 'long', 'rate', 'root']"),
        ("sorted(c.items('paths'))[:3]", "[('alone', '5%'), ('both', '/game at 100%'), ('data', '/game/data')]"),
        ("raw.get('paths', 'data'), safe.get('paths', 'rate'), safe.get('paths', 'both')",
         "('%(root)s/data', '100%', '/game at 100%')"),
        ("safe.get('paths', 'alone')", "InterpolationSyntaxError"),
        ("c.get('paths', 'data', vars={'root': '/cd'}), c.has_option('paths', 'ROOT')", "('/cd/data', True)"),
        ("c.set('paths', 'n', '7'), c.getint('paths', 'n'), c.remove_option('paths', 'n')", "(None, 7, True)"),
        ("c.get('paths', 'missing')", "NoOptionError"),
        ("c.get('nowhere', 'x')", "NoSectionError"),
        ("c.add_section('paths')", "DuplicateSectionError"),
        ("parse('x = 1\\n')", "MissingSectionHeaderError"),
        ("parse('[s]\\nno separator here\\n')", "ParsingError"),
        ("c.set('paths', 'self', '%(self)s'), c.get('paths', 'self')", "InterpolationDepthError"),
    ]),

    "sets": (r'''
import sets
s = sets.Set([1, 2])
t = sets.ImmutableSet([2, 3])
''', [
        ("s, t, sets.Set()", "(Set([1, 2]), ImmutableSet([2, 3]), Set([]))"),
        ("s | t, s & t, s - t, t ^ s", "(Set([1, 2, 3]), Set([2]), Set([1]), ImmutableSet([1, 3]))"),
        ("s.union([3]), s.issubset([1, 2, 3]), len(sets.Set('abca'))", "(Set([1, 2, 3]), True, 3)"),
        ("s < sets.Set([1, 2, 3]), s <= s, s < s, s == sets.ImmutableSet([1, 2])", "(True, True, False, True)"),
        ("hash(t) == hash(sets.ImmutableSet([3, 2]))", "True"),
        ("hash(s)", "TypeError"),
        ("cmp(s, t)", "TypeError"),
        ("s | [3]", "TypeError"),
        ("sets.Set([sets.Set([1])])", "Set([ImmutableSet([1])])"),
        ("s.add(sets.Set([5])), sets.Set([5]) in s, s.remove(sets.Set([5])), s", "(None, True, None, Set([1, 2]))"),
        ("s.discard(9), s.remove(9)", "KeyError"),
    ]),

    "colorsys": (r'''
import colorsys
''', [
        ("colorsys.rgb_to_hsv(255, 0, 0)", "(0.0, 1, 255)"),
        ("colorsys.rgb_to_hsv(255, 128, 0)", "(0.16666666666666666, 1, 255)"),
        ("colorsys.rgb_to_hsv(0.2, 0.4, 0.4)", "(0.5, 0.5, 0.4)"),
        ("colorsys.rgb_to_hls(100, 50, 0)", "(0.16666666666666666, 50.0, -1.0204081632653061)"),
        ("colorsys.rgb_to_yiq(1, 0, 0), colorsys.yiq_to_rgb(0.5, 0.1, 0.1)",
         "((0.3, 0.6, 0.21), (0.6572275, 0.4084124, 0.562441))"),
        ("colorsys.hsv_to_rgb(0.5, 0.5, 0.5), colorsys.hsv_to_rgb(1.0, 1.0, 1.0)",
         "((0.25, 0.5, 0.5), (1.0, 0.0, 0.0))"),
        ("colorsys.hls_to_rgb(0.5, 0.5, 0.5), colorsys.hls_to_rgb(0.3, 0.2, 0.0)",
         "((0.25, 0.7499999999999999, 0.75), (0.2, 0.2, 0.2))"),
    ]),

    "random": (r'''
import random
items = [1, 2, 3, 4, 5]
''', [
        ("random.seed(5), random.randint(1, 100)", "(None, 63)"),
        ("random.seed(7), random.choice('abcdefgh')", "(None, 'c')"),
        ("random.seed(3), random.randrange(10), random.seed(11), random.randrange(10, 50, 5)",
         "(None, 2, None, 25)"),
        ("random.seed(1), random.shuffle(items), items", "(None, None, [2, 5, 3, 4, 1])"),
        ("random.randrange(0)", "ValueError"),
    ]),

    "other_modules": (r'''
import operator, exceptions, pickle, cPickle, md5, sha, __builtin__
''', [
        ("operator.div(7, 2), operator.div(7.0, 2), operator.isCallable(len), operator.repeat([0], 2)",
         "(3, 3.5, True, [0, 0])"),
        ("operator.sequenceIncludes([1], 1), operator.isSequenceType('ab'), operator.isMappingType({})",
         "(True, True, True)"),
        ("exceptions.StandardError is StandardError, issubclass(exceptions.KeyError, exceptions.StandardError)",
         "(True, True)"),
        ("pickle.dumps(1), pickle.loads(pickle.dumps([1, 'a\\xe9', 2.5]))", r"('I1\n.', [1, 'a\xe9', 2.5])"),
        ("cPickle.loads(cPickle.dumps({'k': (1, 2)}, 2)), pickle.loads(\"S'abc'\\np0\\n.\")",
         "({'k': (1, 2)}, 'abc')"),
        ("md5.new('abc').hexdigest(), len(md5.md5('abc').digest())", "('900150983cd24fb0d6963f7d28e17f72', 16)"),
        ("sha.new('abc').hexdigest()", "'a9993e364706816aba3e25717850c26c9cd0d89d'"),
        ("setattr(__builtin__, 'qm_shared', 5), qm_shared, delattr(__builtin__, 'qm_shared')", "(None, 5, None)"),
        ("hasattr(__builtin__, 'qm_shared'), __builtin__.len is len", "(False, True)"),
    ]),

    "byte_string_modules": (r'''
import struct, binascii, zlib, base64, pprint, urllib, urlparse
''', [
        ("struct.pack('<hs', 1, 'x'), struct.unpack('<h2s', '\\x01\\x00ab'), struct.calcsize('<ih')",
         r"('\x01\x00x', (1, 'ab'), 6)"),
        ("binascii.hexlify('ab'), binascii.unhexlify('6162'), binascii.crc32('hello world')",
         "('6162', 'ab', 222957957)"),
        ("zlib.decompress(zlib.compress('hello')), zlib.crc32('x', 5)", "('hello', -55123444)"),
        ("base64.encodestring('ab'), base64.decodestring('YWI=\\n'), base64.b64encode('ab')",
         r"('YWI=\n', 'ab', 'YWI=')"),
        ("urllib.quote('a b\\xe9~'), urllib.unquote('%E9'), urllib.urlencode([('a', 'x y')])",
         r"('a%20b%E9%7E', '\xe9', 'a=x+y')"),
        ("urlparse.urljoin('http://a/b/c', 'd'), urlparse.urlsplit('http://a/b')",
         "('http://a/b/d', ('http', 'a', '/b', '', ''))"),
        ("pprint.pformat({'b': ['\\xe9'], 'a': set([1])})", r'''"{'a': set([1]), 'b': ['\\xe9']}"'''),
    ]),

    "unicode": (r'''
s = "\xe0\xe1"
u = u"\u0430\u0431"
''', [
        ("isinstance(s, unicode), isinstance(u, unicode), type(s) == type(u''), type(u) == type(u'')",
         "(False, True, False, True)"),
        ("isinstance(u, str), isinstance(s, str), isinstance(u, basestring), isinstance(u, (int, str))",
         "(False, True, True, False)"),
        ("u'abc', u'a' + 'b', 'a' + u'b', u'x' * 2", "(u'abc', u'ab', u'ab', u'xx')"),
        ("u'%s-%d' % ('x', 1), '%s!' % u'x', '%s %s' % ('a', u'b')", "(u'x-1', u'x!', u'a b')"),
        ("''.join([u'a', 'b']), ''.join(['a', 'b'])", "(u'ab', 'ab')"),
        ("u'Ab'.upper(), u'ab'[0], u'a b'.split(), [c for c in u'ab']", "(u'AB', u'a', [u'a', u'b'], [u'a', u'b'])"),
        ("s.encode('cp1251')", "UnicodeDecodeError"),
        ("'abc'.encode('cp1251'), isinstance('abc'.encode('cp1251'), unicode)", "('abc', False)"),
        ("s.decode('cp1251') == u, unicode(s, 'cp1251') == u, u.encode('cp1251') == s", "(True, True, True)"),
        ("isinstance(s.decode('cp1251'), unicode), isinstance(u.encode('cp1251'), unicode)", "(True, False)"),
        ("unicode(s)", "UnicodeDecodeError"),
        ("unicode('abc'), str(u'abc'), unicode(1.5)", "(u'abc', 'abc', u'1.5')"),
        ("str(u)", "UnicodeEncodeError"),
        ("unicode(u, 'cp1251')", "TypeError"),
        ("u'x'.encode(5)", "TypeError"),
        ("u'\\xe9'.decode('latin-1')", "UnicodeEncodeError"),
        ("u'abc'.decode('ascii'), u'6162'.decode('hex')", "(u'abc', 'ab')"),
        ("'ab'.encode('hex'), '6162'.decode('hex'), 'ab'.encode('base64')", r"('6162', 'ab', 'YWI=\n')"),
        ("unichr(1072), u'\\xe9', len(u'\\u0430'), len('a\\u0430')", r"(u'\u0430', u'\xe9', 1, 7)"),
        ("ur'\\u0430\\d', ur'a\\\\u'", r"(u'\u0430\\d', u'a\\\\u')"),
        ("u'ab' u'c', 'ab' u'c', len(u'ab' 'c')", "(u'abc', u'abc', 3)"),
        ("filter(lambda c: c != 'b', u'abc')", "u'ac'"),
    ]),

    "generators": (r'''
def upto(n):
    i = 0
    while 1:
        if i >= n:
            raise StopIteration
        yield i
        i += 1
def pairs(items):
    "Pairs of items; a lone last item ends the iteration."
    it = iter(items)
    while True:
        yield (it.next(), it.next())
class Countdown:
    def __init__(self, n):
        self.n = n
    def __iter__(self):
        return self
    def next(self):
        if self.n <= 0:
            raise StopIteration
        self.n -= 1
        return self.n
''', [
        ("list(upto(3)), [x for x in upto(2)], upto(1).next()", "([0, 1, 2], [0, 1], 0)"),
        ("list(pairs([1, 2, 3])), list(pairs('ab'))", "([(1, 2)], [('a', 'b')])"),
        ("pairs.__doc__", "'Pairs of items; a lone last item ends the iteration.'"),
        ("list(Countdown(3)), Countdown(1).next(), getattr(Countdown(2), 'next')()", "([2, 1, 0], 0, 1)"),
        ("Countdown(0).next()", "StopIteration"),
        ("iter([]).next()", "StopIteration"),
    ]),

    "dict_methods": (r'''
class Table:
    def __init__(self):
        self.d = {"k": 1}
    def iteritems(self):
        return self.d.iteritems()
    def items(self):
        return list(self.iteritems())
    def values(self):
        return [v for k, v in self.iteritems()]
    def __repr__(self):
        return "Table(%r)" % (dict(self.iteritems()),)
d = {"a": 1}
''', [
        ("Table().items(), Table().values(), Table()", "([('k', 1)], [1], Table({'k': 1}))"),
        ("d.keys() + ['b'], isinstance(d.items(), list), d.values()", "(['a', 'b'], True, [1])"),
        ("d.iteritems().next(), list(d.iterkeys()), list(d.itervalues())", "(('a', 1), ['a'], [1])"),
    ]),

    "re_flags": (r'''
import re
''', [
        (r"re.match('a(?i)', 'A') is not None, re.findall(r'^b.\Z(?ms)', 'b\n')", r"(True, ['b\n'])"),
        ("re.sub('x(?i)', '-', 'XxX'), re.compile('A(?i)').flags & re.I != 0", "('---', True)"),
        (r"re.match(r'[a(?i)]+', 'a(?i)').group(), re.findall(r'\q', 'q')", "('a(?i)', ['q'])"),
        (r"re.findall(r'\w+(?L)', '\xe9t\xe9'), re.match('(?u)\w', 'x').group()", "(['t'], 'x')"),
    ]),

    "set_repr": ('''
''', [
        ("set([1, 2]), frozenset([3]), set()", "(set([1, 2]), frozenset([3]), set([]))"),
        ("str(set([1])), [set([1])], '%s' % set([2]), {1: frozenset()}",
         "('set([1])', [set([1])], 'set([2])', {1: frozenset([])})"),
    ]),
}

ROW_RUNNER = r'''
def __qm_row(function):
    try:
        return repr(function())
    except Exception, error:
        return error.__class__.__name__
RESULTS = [
%s]
'''


def table_source(setup, rows):
    calls = "".join("    __qm_row(lambda: (%s)),\n" % expression for expression, _ in rows)
    return (setup + ROW_RUNNER % calls).encode("latin-1")


class OldLibrary(unittest.TestCase):
    def test_every_row_gives_the_old_result(self):
        with game_folder() as (folder, _):
            for name, (setup, rows) in TABLES.items():
                with self.subTest(table=name):
                    write_file(os.path.join(folder, "table_%s.py" % name), table_source(setup, rows))
                    with captured_stdout():
                        module = importlib.import_module("table_" + name)
                    for (expression, expected), result in zip(rows, module.RESULTS):
                        with self.subTest(table=name, row=expression):
                            self.assertEqual(result, expected)

    def test_an_old_module_that_is_not_covered_is_refused_by_name(self):
        source = b'''
messages = []
for name in ("Tkinter", "commands", "urllib2"):
    try:
        exec "import %s" % name
    except ImportError, error:
        messages.append(str(error))
try:
    from whrandom import choice
except ImportError, error:
    messages.append(str(error))
import user
own = user.where
'''
        with game_folder({"refusals.py": source, "user.py": b"where = 'the game'\n"}):
            module = importlib.import_module("refusals")
        self.assertEqual(module.own, "the game")
        self.assertEqual(len(module.messages), 4)
        for name, message in zip(("Tkinter", "commands", "urllib2", "whrandom"), module.messages):
            self.assertIn("No module named %s: the old library module %s" % (name, name), message)


if __name__ == "__main__":
    unittest.main()
