"""The old `ConfigParser` module: settings files of [sections] with `name = value` or `name: value`
lines.

Reading: lines that start with # or ; (or the word rem) are comments, and so is the rest of a
value after a ; that follows a blank; a line that starts with a blank continues the value before it
(joined with a newline); a section that comes again is merged into the first, and an option that
comes again replaces the earlier value. Option names are lower-cased (optionxform()). The [DEFAULT]
section gives every section its values.

Values: ConfigParser.get() fills in %(name)s references from the section, the defaults and the
vars given, repeatedly, but only while a reference is left; a value without one is returned as it
is, so `100%%` stays `100%%` there and a lone % is allowed. SafeConfigParser reads `%%` as % and
refuses any other %. RawConfigParser leaves values alone.
"""

import re as _re

from .. import strings as _strings

__all__ = [
    "NoSectionError", "DuplicateSectionError", "NoOptionError", "InterpolationError",
    "InterpolationDepthError", "InterpolationMissingOptionError", "InterpolationSyntaxError",
    "ParsingError", "MissingSectionHeaderError", "ConfigParser", "SafeConfigParser",
    "RawConfigParser", "DEFAULTSECT", "MAX_INTERPOLATION_DEPTH",
]

DEFAULTSECT = "DEFAULT"
MAX_INTERPOLATION_DEPTH = 10


class Error(Exception):
    def __init__(self, msg=""):
        self.message = msg
        Exception.__init__(self, msg)

    def __repr__(self):
        return self.message

    __str__ = __repr__


class NoSectionError(Error):
    def __init__(self, section):
        Error.__init__(self, "No section: %r" % (section,))
        self.section = section


class DuplicateSectionError(Error):
    def __init__(self, section):
        Error.__init__(self, "Section %r already exists" % section)
        self.section = section


class NoOptionError(Error):
    def __init__(self, option, section):
        Error.__init__(self, "No option %r in section: %r" % (option, section))
        self.option = option
        self.section = section


class InterpolationError(Error):
    def __init__(self, option, section, msg):
        Error.__init__(self, msg)
        self.option = option
        self.section = section


class InterpolationMissingOptionError(InterpolationError):
    def __init__(self, option, section, rawval, reference):
        msg = ("Bad value substitution:\n\tsection: [%s]\n\toption : %s\n\tkey    : %s\n\trawval : %s\n"
               % (section, option, reference, rawval))
        InterpolationError.__init__(self, option, section, msg)
        self.reference = reference


class InterpolationSyntaxError(InterpolationError):
    pass


class InterpolationDepthError(InterpolationError):
    def __init__(self, option, section, rawval):
        msg = ("Value interpolation too deeply recursive:\n\tsection: [%s]\n\toption : %s\n\trawval : %s\n"
               % (section, option, rawval))
        InterpolationError.__init__(self, option, section, msg)


class ParsingError(Error):
    def __init__(self, filename):
        Error.__init__(self, "File contains parsing errors: %s" % filename)
        self.filename = filename
        self.errors = []

    def append(self, lineno, line):
        self.errors.append((lineno, line))
        self.message += "\n\t[line %2d]: %s" % (lineno, line)
        self.args = (self.message,)


class MissingSectionHeaderError(ParsingError):
    def __init__(self, filename, lineno, line):
        Error.__init__(self, "File contains no section headers.\nfile: %s, line: %d\n%s"
                       % (filename, lineno, _strings.legacy_repr(line)))
        self.filename = filename
        self.lineno = lineno
        self.line = line


_SECTION = _re.compile(r"\[(?P<header>[^]]+)\]")
_OPTION = _re.compile(r"(?P<option>[^:=\s][^:=]*)\s*(?P<vi>[:=])\s*(?P<value>.*)$")
_BOOLEANS = {"1": True, "yes": True, "true": True, "on": True,
             "0": False, "no": False, "false": False, "off": False}


class RawConfigParser:
    def __init__(self, defaults=None):
        self._sections = {}
        self._defaults = {}
        if defaults:
            for key, value in defaults.items():
                self._defaults[self.optionxform(key)] = value

    def defaults(self):
        return self._defaults

    def sections(self):
        return list(self._sections)

    def add_section(self, section):
        if section in self._sections:
            raise DuplicateSectionError(section)
        self._sections[section] = {"__name__": section}

    def has_section(self, section):
        return section in self._sections

    def options(self, section):
        try:
            options = dict(self._sections[section])
        except KeyError:
            raise NoSectionError(section) from None
        options.update(self._defaults)
        options.pop("__name__", None)
        return list(options)

    def read(self, filenames):
        if isinstance(filenames, str):
            filenames = [filenames]
        done = []
        for filename in filenames:
            try:
                handle = open(filename, encoding="latin-1")
            except OSError:
                continue
            with handle:
                self._read(handle, filename)
            done.append(filename)
        return done

    def readfp(self, fp, filename=None):
        if filename is None:
            filename = getattr(fp, "name", "<???>")
        self._read(fp, filename)

    def get(self, section, option):
        option = self.optionxform(option)
        if section in self._sections and option in self._sections[section]:
            return self._sections[section][option]
        if section != DEFAULTSECT and section not in self._sections:
            raise NoSectionError(section)
        if option in self._defaults:
            return self._defaults[option]
        raise NoOptionError(option, section)

    def items(self, section):
        try:
            values = dict(self._sections[section])
        except KeyError:
            if section != DEFAULTSECT:
                raise NoSectionError(section) from None
            values = {}
        merged = dict(self._defaults)
        merged.update(values)
        merged.pop("__name__", None)
        return list(merged.items())

    def _get(self, section, conv, option):
        return conv(self.get(section, option))

    def getint(self, section, option):
        return self._get(section, int, option)

    def getfloat(self, section, option):
        return self._get(section, float, option)

    def getboolean(self, section, option):
        value = self.get(section, option)
        state = _BOOLEANS.get(_strings.METHODS["lower"](value))
        if state is None:
            raise ValueError("Not a boolean: %s" % value)
        return state

    def optionxform(self, optionstr):
        return _strings.METHODS["lower"](optionstr)

    def has_option(self, section, option):
        option = self.optionxform(option)
        if not section or section == DEFAULTSECT:
            return option in self._defaults
        if section not in self._sections:
            return False
        return option in self._sections[section] or option in self._defaults

    def _options_of(self, section):
        """The dict of a section's own options (the defaults for DEFAULT or no section)."""
        if not section or section == DEFAULTSECT:
            return self._defaults
        try:
            return self._sections[section]
        except KeyError:
            raise NoSectionError(section) from None

    def set(self, section, option, value):
        self._options_of(section)[self.optionxform(option)] = value

    def write(self, fp):
        if self._defaults:
            fp.write("[%s]\n" % DEFAULTSECT)
            for key, value in self._defaults.items():
                fp.write("%s = %s\n" % (key, _strings.legacy_str(value).replace("\n", "\n\t")))
            fp.write("\n")
        for section, options in self._sections.items():
            fp.write("[%s]\n" % section)
            for key, value in options.items():
                if key != "__name__":
                    fp.write("%s = %s\n" % (key, _strings.legacy_str(value).replace("\n", "\n\t")))
            fp.write("\n")

    def remove_option(self, section, option):
        target = self._options_of(section)
        option = self.optionxform(option)
        existed = option in target
        if existed:
            del target[option]
        return existed

    def remove_section(self, section):
        existed = section in self._sections
        if existed:
            del self._sections[section]
        return existed

    def _read(self, fp, filename):
        section = None
        option = None
        lineno = 0
        error = None
        while True:
            line = fp.readline()
            if not line:
                break
            lineno += 1
            stripped = line.strip()
            if stripped == "" or line[0] in "#;":
                continue
            if line[0] in "rR" and line.split(None, 1)[0].lower() == "rem":
                continue
            if line[0].isspace() and section is not None and option:
                # A continuation line.
                if stripped:
                    section[option] = "%s\n%s" % (section[option], stripped)
                continue
            found = _SECTION.match(line)
            if found:
                name = found.group("header")
                if name in self._sections:
                    section = self._sections[name]
                elif name == DEFAULTSECT:
                    section = self._defaults
                else:
                    section = {"__name__": name}
                    self._sections[name] = section
                option = None
                continue
            if section is None:
                raise MissingSectionHeaderError(filename, lineno, line)
            found = _OPTION.match(line)
            if found:
                name, separator, value = found.group("option", "vi", "value")
                if separator in "=:" and ";" in value:
                    position = value.find(";")
                    if position != -1 and value[position - 1].isspace():
                        value = value[:position]
                value = value.strip()
                if value == '""':
                    value = ""
                option = self.optionxform(name.rstrip())
                section[option] = value
                continue
            if error is None:
                error = ParsingError(filename)
            error.append(lineno, _strings.legacy_repr(line))
        if error is not None:
            raise error


class ConfigParser(RawConfigParser):
    def _values(self, section, vars):
        """What references in the section's values can name: defaults, the section, vars."""
        values = self._defaults.copy()
        try:
            values.update(self._sections[section])
        except KeyError:
            if section != DEFAULTSECT:
                raise NoSectionError(section) from None
        if vars:
            for key, value in vars.items():
                values[self.optionxform(key)] = value
        return values

    def get(self, section, option, raw=False, vars=None):
        values = self._values(section, vars)
        option = self.optionxform(option)
        try:
            value = values[option]
        except KeyError:
            raise NoOptionError(option, section) from None
        if raw:
            return value
        return self._interpolate(section, option, value, values)

    def items(self, section, raw=False, vars=None):
        values = self._values(section, vars)
        names = [name for name in values if name != "__name__"]
        if raw:
            return [(name, values[name]) for name in names]
        return [(name, self._interpolate(section, name, values[name], values)) for name in names]

    def _interpolate(self, section, option, rawval, values):
        # Formatting runs only while a reference is left: a value without one keeps its %% and its
        # lone % signs.
        value = rawval
        for _ in range(MAX_INTERPOLATION_DEPTH):
            if "%(" not in value:
                break
            try:
                value = _strings.legacy_mod(value, values)
            except KeyError as error:
                raise InterpolationMissingOptionError(option, section, rawval, error.args[0]) from None
        if "%(" in value:
            raise InterpolationDepthError(option, section, rawval)
        return value




class SafeConfigParser(ConfigParser):
    def _interpolate(self, section, option, rawval, values):
        pieces = []
        self._interpolate_some(option, pieces, rawval, section, values, 1)
        return "".join(pieces)

    def _interpolate_some(self, option, pieces, rest, section, values, depth):
        if depth > MAX_INTERPOLATION_DEPTH:
            raise InterpolationDepthError(option, section, rest)
        while rest:
            position = rest.find("%")
            if position < 0:
                pieces.append(rest)
                return
            if position > 0:
                pieces.append(rest[:position])
                rest = rest[position:]
            following = rest[1:2]
            if following == "%":
                pieces.append("%")
                rest = rest[2:]
            elif following == "(":
                found = _re.match(r"%\(([^)]+)\)s", rest)
                if found is None:
                    raise InterpolationSyntaxError(option, section,
                                                   "bad interpolation variable reference %r" % rest)
                name = self.optionxform(found.group(1))
                rest = rest[found.end():]
                try:
                    value = values[name]
                except KeyError:
                    raise InterpolationMissingOptionError(option, section, rest, name) from None
                if "%" in value:
                    self._interpolate_some(option, pieces, value, section, values, depth + 1)
                else:
                    pieces.append(value)
            else:
                raise InterpolationSyntaxError(option, section,
                                               "'%%' must be followed by '%%' or '(', found: %r" % rest)

    def set(self, section, option, value):
        if not isinstance(value, str):
            raise TypeError("option values must be strings")
        ConfigParser.set(self, section, option, value)
