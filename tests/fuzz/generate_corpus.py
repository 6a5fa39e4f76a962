#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets of the text and small binary formats: the archive
directory, the subtitles table and its source, the install settings file, "options.cfg" and the
harness's input file.

The seeds are small, valid or nearly valid files, written here field by field so that the corpus needs
no tool of the project. Run it from anywhere; it rewrites the folders of those targets under corpus/
beside it (the pictures and animations have their own generator, seeds/MakeImageSeeds.cpp).
"""
import glob
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u32(value):
    return struct.pack("<i", value)


def archive(entries, block=0):
    """entries: list of (name, data). Returns the archive bytes: count, directory, zero gap, data."""
    n = len(entries)
    offset = 4 + 100 * n
    directory, data = b"", b""
    for name, payload in entries:
        directory += name.encode("latin-1").ljust(80, b"\0") + u32(offset) + u32(len(payload)) + u32(block)
        offset += len(payload)
        data += payload
    return u32(n) + directory + b"\0" * (8 * n) + data


def subtitles(keys):
    """keys: list of (key, text) in source order. Returns the compiled table."""
    text, records = [], []
    for key, body in keys:
        records.append((key, len(text)))
        text.extend(ord(c) for c in body)
        text.append(0)
    records.sort(key=lambda r: r[0].lower())
    out = u32(len(records))
    for key, index in records:
        out += key.encode("latin-1").ljust(128, b"\0") + u32(index)
    return out + b"".join(struct.pack("<H", unit) for unit in text)


def source(text):
    return text.encode("utf-16-le")


TABLE = subtitles([("hello", "Hello there!\nSecond line"), ("Ada\\bye.wav", "Bye.")])

ARCHIVES = {
    "empty": u32(0),
    "sounds": archive([("sound\\a.WAV", b"RIFF\x04\x00\x00\x00WAVE"), ("sound\\b.WAV", b"RIFFab\x02\x00\xff\xfe")]),
    "subtitles": archive([("BACK\\room01.TIF", b"II*\x00"), ("sound\\subtitres.SUB", TABLE)]),
    "damaged-subtitles": archive([("sound\\subtitres.SUB", u32(3) + b"key")]),
    "other-block": archive([("x.WAV", b"x")], block=1),
    "negative-count": u32(-1),
    "data-past-end": archive([("a.WAV", b"abcdef")])[:-3],
}

TABLES = {
    "table": TABLE,
    "empty-table": u32(0),
}

SOURCES = {
    "source-crlf": source("\ufeff*hello\r\nHello there!\r\nSecond line\r\n*bye\tcomment\r\nBye.\r\n"),
    "source-lf": source("*a\nfirst\n*B\n\u0416\u0443\n\n*c\nno end"),
    "source-open-key": source("*a\nx\n*never ended"),
    "source-bare-star": source("\ufeff*a\r\nx\r\n*"),
    "source-long-key-line": source("*speech\\hello.wav " + "comment " * 20 + "\nHello\n"),
}

SETTINGS = {
    "demo.ini": b"; install settings\r\nBlock0=data\\block0.dat\r\nBlock1=data\\block1.dat\r\n"
                b"HWAccel=on\r\nCDDir=movies\r\n",
    "overrides.ini": b"# runtime's own\nScreenFormat = 555\nscripts=python3\nBuffers=2\nShrink=plain\n"
                     b"SCRIPTS=legacy\n=no name\nno value\nEmpty=\n",
    "long-value.ini": b"Block0=" + b"x" * 300 + b"\nBlock1=" + b"y" * 254 + b"\n",
}

OPTIONS = {
    "defaults.cfg": struct.pack("<5iB", 128, 128, 128, 50, 100, 1),
    "flag-two.cfg": struct.pack("<5iB", 0, 255, -1, 0x7FFFFFFF, 0, 2),
    "short.cfg": struct.pack("<3i", 10, 20, 30) + b"\x01",
    "long.cfg": struct.pack("<5iB", 1, 2, 3, 4, 5, 0) + b"extra",
}

INPUTS = {
    "clicks.txt": b"# comment\n1 move 400 300\n2 click 400 300\n3 click 10 10 3\n3 down 5 5 4\n3 up 5 5 4\n",
    "keys.txt": b"1 key 27\n2 keydown 97 1046\n2 keyup 97\n3 key 273\n4 minimize\n5 restore\n6 quit\n",
    "malformed.txt": b"1 move 1 2\n0 click 1 1\n",
    "decreasing.txt": b"5 key 97\n4 key 98\n",
}


def write(folder, files):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


write("ArchiveDirectory", ARCHIVES)
write("SubtitleTable", TABLES)
write("SubtitleSource", SOURCES)
write("SettingsFile", SETTINGS)
write("OptionsFile", OPTIONS)
# The input files of the end-to-end cases are seeds too: real play, as the harness reads it.
for case_input in glob.glob(os.path.join(HERE, "..", "e2e", "cases", "*", "input.txt")):
    with open(case_input, "rb") as f:
        INPUTS["e2e-" + os.path.basename(os.path.dirname(case_input)) + ".txt"] = f.read()
write("InputFile", INPUTS)
