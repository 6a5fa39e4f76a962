"""Files for the end-to-end cases that are made at test time rather than committed: PCM WAV tones, each
with an optional lip-sync track (the ".art" file the archive builder appends), subtitles sources, and
plain backgrounds.

A case's generate script imports this and writes into the copied game folder (its current folder).
"""
import math
import os
import struct
import wave


def write_tone(path, rate, frames, hz=440.0, amplitude=0.4, track=None):
    """A mono 16-bit WAV of `frames` samples of a sine; `track`: the lip-sync track's bytes."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    samples = b"".join(struct.pack("<h", int(round(amplitude * 32767 * math.sin(2 * math.pi * hz * i / rate))))
                       for i in range(frames))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(samples)
    if track is not None:
        with open(os.path.splitext(path)[0] + ".art", "wb") as art:
            art.write(bytes(track) + struct.pack("<HH", len(track), 0xFEFF))


def write_subtitles(path, entries):
    """A subtitles source: UTF-16LE with a byte-order mark, "*key" lines each followed by its text."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = "".join("*%s\r\n%s\r\n" % (key, line) for key, line in entries)
    with open(path, "wb") as out:
        out.write(b"\xff\xfe" + text.encode("utf-16-le"))


def write_grey_tiff(path, width, height, level=0):
    """An uncompressed 8-bit grey TIFF of one level, in one strip."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    entries = [  # tag, type (3 short, 4 long), value
        (256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 1), (262, 3, 1),
        (273, 4, 0), (277, 3, 1), (278, 4, height), (279, 4, width * height),
    ]
    ifd_size = 2 + 12 * len(entries) + 4
    data_at = 8 + ifd_size
    ifd = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        value = data_at if tag == 273 else value
        ifd += struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    with open(path, "wb") as out:
        out.write(b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + bytes([level]) * (width * height))
