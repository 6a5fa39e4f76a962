"""Files for the end-to-end cases that are made at test time rather than committed: PCM WAV tones, each
with an optional lip-sync track (the ".art" file the archive builder appends), subtitles sources, plain
backgrounds, TIFF pictures of any pixels, and animation files built by `qm-mult` (which the case runner
puts on the PATH) from frames drawn as RGBA rows.

A case's generate script imports this and writes into the copied game folder (its current folder).
"""
import math
import os
import struct
import subprocess
import tempfile
import wave
import zlib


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


def write_tiff(path, width, height, samples, pixels):
    """A TIFF of 8-bit samples, 1 (grey, black is zero) or 3 (RGB) a pixel, rows top first, in one
    deflate strip."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = zlib.compress(bytes(pixels), 9)
    strip_bytes = len(data)
    if len(data) % 2:
        data += b"\0"  # what follows starts on a word boundary
    extra = struct.pack("<3H", 8, 8, 8) + b"\0\0" if samples == 3 else b""
    bits = 8 if samples == 1 else 8 + len(data)  # the value, or where the three values lie
    entries = [  # tag, type (3 short, 4 long), count, value
        (256, 4, 1, width), (257, 4, 1, height), (258, 3, samples, bits), (259, 3, 1, 8),
        (262, 3, 1, 1 if samples == 1 else 2), (273, 4, 1, 8), (277, 3, 1, samples), (278, 4, 1, height),
        (279, 4, 1, strip_bytes),
    ]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        short = kind == 3 and count == 1
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if short else struct.pack("<I", value))
    with open(path, "wb") as out:
        out.write(b"II*\0" + struct.pack("<I", 8 + len(data) + len(extra)) + data + extra + ifd + struct.pack("<I", 0))


def write_png(path, width, height, rows):
    """An 8-bit RGBA PNG; `rows` are bytes of width x 4."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def build_mult(path, part, frames):
    """An animation file of one part a frame, named `part` and numbered by frame from 0. `frames` are
    (width, height, RGBA rows, placement x, placement y)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        lines = ["# " + part]
        for n, (width, height, rows, x, y) in enumerate(frames, start=1):
            png = "c%04d-r000.png" % n
            write_png(os.path.join(folder, png), width, height, rows)
            lines.append("chunk %d" % n)
            lines.append('  0 picture "%s" "%d" type 0 size %d %d place %r %r file "%s"' %
                         (part, n - 1, width, height, float(x), float(y), png))
        with open(os.path.join(folder, "frames.txt"), "w", encoding="ascii") as out:
            out.write("\n".join(lines) + "\n")
        subprocess.run(["qm-mult", "build", folder, path], check=True)


def i420_frame(width, height, quadrants, u, v):
    """One uncompressed 4:2:0 picture (I420: luma, then U, then V) of four flat quadrants of the given
    lumas (top left, top right, bottom left, bottom right) and one colour (u, v) throughout."""
    half_w, half_h = width // 2, height // 2
    rows = []
    for y in range(height):
        top = y < half_h
        left, right = (quadrants[0], quadrants[1]) if top else (quadrants[2], quadrants[3])
        rows.append(bytes([left]) * half_w + bytes([right]) * (width - half_w))
    chroma = ((width + 1) // 2) * ((height + 1) // 2)
    return b"".join(rows) + bytes([u]) * chroma + bytes([v]) * chroma


def write_avi(path, width, height, fps, frames, audio=False):
    """An AVI file of uncompressed I420 pictures (`frames`: their bytes, as i420_frame makes them), every
    one a key frame; `audio` adds a stream of silent 8-bit PCM sound, 22050 Hz mono."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)

    def chunk(tag, body):
        return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")

    def riff_list(kind, tag, body):
        return kind + struct.pack("<I", len(body) + 4) + tag + body

    frame_bytes = len(frames[0]) if frames else 0
    streams = 2 if audio else 1
    avih = struct.pack("<IIIIIIIIII4I", 1000000 // fps, frame_bytes * fps, 0, 0x10, len(frames), 0, streams,
                       frame_bytes, width, height, 0, 0, 0, 0)
    video_strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"I420", 0, 0, 0, 0, 1, fps, 0, len(frames),
                             frame_bytes, 0xFFFFFFFF, 0, 0, 0, width, height)
    # YUV pictures are stored top row first whatever the height's sign.
    video_strf = struct.pack("<IiiHH4sIiiII", 40, width, height, 1, 12, b"I420", frame_bytes, 0, 0, 0, 0)
    header = chunk(b"avih", avih) + riff_list(b"LIST", b"strl", chunk(b"strh", video_strh) + chunk(b"strf", video_strf))
    silence = bytes([128]) * 2205
    if audio:
        audio_strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"auds", b"\0\0\0\0", 0, 0, 0, 0, 1, 22050, 0,
                                 len(silence), len(silence), 0xFFFFFFFF, 1, 0, 0, 0, 0)
        audio_strf = struct.pack("<HHIIHHH", 1, 1, 22050, 22050, 1, 8, 0)
        header += riff_list(b"LIST", b"strl", chunk(b"strh", audio_strh) + chunk(b"strf", audio_strf))

    movi, index = b"", b""
    packets = [(b"00dc", frame) for frame in frames]
    if audio:
        packets.insert(1, (b"01wb", silence))
    for tag, body in packets:
        index += struct.pack("<4sIII", tag, 0x10, 4 + len(movi), len(body))
        movi += chunk(tag, body)
    body = riff_list(b"LIST", b"hdrl", header) + riff_list(b"LIST", b"movi", movi) + chunk(b"idx1", index)
    with open(path, "wb") as out:
        out.write(riff_list(b"RIFF", b"AVI ", body))
