#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets of the archive directory and the subtitles table.

The seeds are small, valid or nearly valid files of both formats, written here field by field so that
the corpus needs no tool of the project. Run it from anywhere; it rewrites corpus/ArchiveDirectory and
corpus/SubtitleTable beside it.
"""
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
    "source-crlf": source("\ufeff*hello\r\nHello there!\r\nSecond line\r\n*bye\tcomment\r\nBye.\r\n"),
    "source-lf": source("*a\nfirst\n*B\n\u0416\u0443\n\n*c\nno end"),
    "source-open-key": source("*a\nx\n*never ended"),
}


def write(folder, files):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


write("ArchiveDirectory", ARCHIVES)
write("SubtitleTable", TABLES)
