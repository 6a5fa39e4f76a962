"""The demo's sounds (block 4, folder "sound\\"): spoken lines with their lip-sync tracks, the
subtitles source, two music loops, footsteps on cobbles and on wood, a few effects, and the sound of
the intro movie. Every sound is 44100 Hz, mono, 16-bit, so that one lip-sync step is 512 samples.

Speech: espeak-ng speaks each line; sox resamples it to 44100 Hz, normalises it and pads it with a
little silence. The lip-sync track follows the loudness of each 512-sample step and is written
beside the WAV as its ".art" file, which the archive builder appends to the sound: the track bytes
(four 2-bit steps a byte, the first step in the lowest bits), the track's length in bytes (16-bit,
little-endian), then the bytes FF FE.

Music: notes synthesised by sox and mixed into a loop, encoded as Ogg Vorbis by oggenc and stored
in the "data" chunk of a RIFF WAVE file.

sox runs in its repeatable mode without dither, so every run gives the same bytes.
"""
import math
import struct
import tempfile
import wave
from dataclasses import dataclass
from pathlib import Path

from assetlib import RESOURCES, run

RATE = 44100
STEP = 512                        # samples in one lip-sync step
SOX = ["sox", "-R", "-D"]         # repeatable, no dither
FORMAT = ["-r", str(RATE), "-c", "1", "-b", "16"]
SOUND = RESOURCES / "Block4" / "sound"
OGG_SERIAL = "20240517"           # a fixed stream serial number, so the Ogg bytes repeat too


# ---------------------------------------------------------------------------------------------------
# Speech and subtitles

# espeak-ng voice, pitch (0-99) and speed (words a minute) of each speaker.
VOICES = {
    "Ada": ["-v", "en-gb+f3", "-p", "58", "-s", "150"],
    "Pip": ["-v", "en-gb+f5", "-p", "88", "-s", "168"],
    "Narrator": ["-v", "en-gb+m1", "-p", "38", "-s", "135"],
}


@dataclass
class Line:
    key: str        # the file name in sound\speech\ without ".WAV", and its subtitle key with it
    speaker: str
    text: str
    where: str      # where the game says it (for demo/README.md)


SPEECH = [
    Line("ada_h1", "Ada", "The lamp is out! The boat will never find the harbour.", "harbour"),
    Line("ada_c1", "Ada", "Pip, the lighthouse lamp has gone out.", "cottage talk"),
    Line("pip_c1", "Pip", "Woof! Then we need the spare lamp.", "cottage talk"),
    Line("pip_c2", "Pip", "Under the bed. Only a dog fits under there.", "cottage talk, c_where"),
    Line("pip_c3", "Pip", "It hangs in the boat, by the wheelhouse.", "cottage talk, c_key"),
    Line("ada_c2", "Ada", "No time to lose. Come on!", "cottage talk, c_bye"),
    Line("ada_t1", "Ada", "Locked. I need the key.", "lighthouse"),
    Line("ada_l1", "Ada", "There. The lamp burns again.", "lamproom"),
    Line("ada_l2", "Ada", "Look, Pip! The boat is coming home.", "lamproom"),
    Line("pip_l1", "Pip", "Woof woof!", "lamproom"),
]

# The lines the player picks from in the talk with Pip: subtitle keys without a '.'.
CHOICES = [
    ("c_where", "Where is the spare lamp?"),
    ("c_key", "Have you seen the lamp-room key?"),
    ("c_bye", "Never mind. Let's go."),
]

NARRATION = ("intro", "Narrator",
             "Dusk at the harbour. The lighthouse lamp has gone out, and the fishing boat is still at sea.")


def speak(speaker, text, out, pad_end=0.2):
    with tempfile.TemporaryDirectory() as folder:
        raw = Path(folder) / "raw.wav"
        run(["espeak-ng", *VOICES[speaker], "-w", str(raw), text])
        run([*SOX, str(raw), *FORMAT, str(out), "rate", "-v", str(RATE), "gain", "-n", "-2",
             "pad", "0.05", str(pad_end)])


def read_samples(path):
    with wave.open(str(path), "rb") as sound:
        if (sound.getframerate(), sound.getnchannels(), sound.getsampwidth()) != (RATE, 1, 2):
            raise SystemExit(f"{path}: not 44100 Hz mono 16-bit")
        data = sound.readframes(sound.getnframes())
    return struct.unpack(f"<{len(data) // 2}h", data)


def lip_sync_codes(samples):
    """One mouth code per 512-sample step, from the step's loudness against the line's loudest step.
    The engine opens the mouth wide on 2, flaps it half open on 1, keeps it mostly closed on 3 and
    closes it on 0; so the loudness ladder is 0 (silence), 3 (soft), 1 (middle), 2 (loud)."""
    levels = []
    for start in range(0, len(samples), STEP):
        step = samples[start:start + STEP]
        levels.append(math.sqrt(sum(v * v for v in step) / len(step)))
    peak = max(levels) or 1.0
    codes = []
    for level in levels:
        relative = 20 * math.log10(level / peak) if level > 0 else -200.0
        if level < 40 or relative < -30:      # about -58 dBFS: silence between words
            codes.append(0)
        elif relative < -18:
            codes.append(3)
        elif relative < -8:
            codes.append(1)
        else:
            codes.append(2)
    # A code that differs from both neighbours lasts 12 ms: too short for a mouth to show.
    smoothed = list(codes)
    for i in range(1, len(codes) - 1):
        if codes[i - 1] == codes[i + 1] != codes[i]:
            smoothed[i] = codes[i - 1]
    return smoothed


def lip_sync_track(codes):
    """The ".art" companion: the packed codes, their length in bytes, then FF FE."""
    packed = bytearray((len(codes) + 3) // 4)
    for i, code in enumerate(codes):
        packed[i // 4] |= code << (2 * (i % 4))
    if len(packed) > 0xFFFF:
        raise SystemExit("a lip-sync track longer than 65535 bytes does not fit its length field")
    return bytes(packed) + struct.pack("<HH", len(packed), 0xFEFF)


def make_speech(line):
    out = SOUND / "speech" / f"{line.key}.WAV"
    out.parent.mkdir(parents=True, exist_ok=True)
    speak(line.speaker, line.text, out)
    out.with_suffix(".art").write_bytes(lip_sync_track(lip_sync_codes(read_samples(out))))


# Effects: file names beginning with "ef" play at the effects volume.
EFFECTS = {
    "efdoor": "(A door creaks.)",
    "efgull": "(A gull cries.)",
    "efunlock": "(The lock clicks open.)",
    "eflamp": "(The great lamp catches with a roar.)",
}


def subtitles_source():
    """The UTF-16 source of "sound\\subtitres.sub": a '*' line with each key, then its text."""
    entries = [(f"{line.key}.WAV", line.text) for line in SPEECH]
    entries += [(key, text) for key, text in CHOICES]
    entries += [(f"{name}.WAV", text) for name, text in EFFECTS.items()]
    entries.append((f"{NARRATION[0]}.WAV", NARRATION[2]))
    text = "; The Keeper's Lamp: subtitles, written by demo/assets/generate.py\r\n"
    text += "".join(f"*{key}\r\n{line}\r\n" for key, line in entries)
    return "\ufeff".encode("utf-16-le") + text.encode("utf-16-le")


def make_subtitles():
    SOUND.mkdir(parents=True, exist_ok=True)
    (SOUND / "subtitres.sub").write_bytes(subtitles_source())


# ---------------------------------------------------------------------------------------------------
# Footsteps and effects, each one sox command.

def sox_make(out, *effects, inputs=("-n",)):
    out.parent.mkdir(parents=True, exist_ok=True)
    run([*SOX, *inputs, *FORMAT, str(out), *effects])


def knock(length, noise, centre, width, thud, gain):
    """A footfall: a short burst of noise through a band filter over a low thud, dying fast."""
    return ["synth", str(length), noise, "synth", str(length), "sine", "mix", str(thud),
            "band", str(centre), str(width), "fade", "q", "0.002", str(length), str(length * 0.9),
            "gain", "-n", str(gain)]


# Each surface: two footfalls for Ada's feet, then Pip's paws.
FOOTSTEPS = {
    "cobble_a": knock(0.09, "pinknoise", 1100, 700, 140, -9),
    "cobble_b": knock(0.08, "pinknoise", 900, 600, 120, -10),
    "cobble_paw": knock(0.04, "whitenoise", 2400, 1200, 300, -20),
    "wood_a": knock(0.16, "brownnoise", 320, 240, 180, -8),
    "wood_b": knock(0.15, "brownnoise", 280, 220, 160, -9),
    "wood_paw": knock(0.05, "pinknoise", 700, 400, 220, -19),
}

EFFECT_SOUNDS = {
    # A slow creak, the hinge rubbing, then the door settling.
    "efdoor": ["synth", "1.1", "sawtooth", "160-95", "synth", "1.1", "square", "mix", "40",
               "band", "1100", "700", "tremolo", "24", "70", "fade", "q", "0.05", "1.1", "0.25",
               "gain", "-n", "-6"],
    # Three falling cries.
    "efgull": ["synth", "0.32", "square", "1900-1150", "lowpass", "2800", "tremolo", "30", "40",
               "fade", "q", "0.02", "0.32", "0.12", "pad", "0", "0.12", "repeat", "2",
               "gain", "-n", "-7"],
    # The key turns: a click and a heavier clack.
    "efunlock": ["synth", "0.45", "whitenoise", "synth", "0.45", "sine", "mix", "2300",
                 "band", "2600", "1500", "fade", "q", "0.001", "0.45", "0.43",
                 "pad", "0", "0.05", "repeat", "1", "gain", "-n", "-8"],
    # The great lamp catches: a rising rush of air over a deep hum.
    "eflamp": ["synth", "1.8", "pinknoise", "synth", "1.8", "sine", "mix", "55",
               "lowpass", "1400", "fade", "q", "0.6", "1.8", "0.9", "gain", "-n", "-5"],
}


def check_no_track_mark(path):
    """A sound without a lip-sync track must not end in FF FE: the engine would take its last bytes
    for a track."""
    if path.read_bytes()[-2:] == b"\xff\xfe":
        raise SystemExit(f"{path} ends in FF FE and would be read as having a lip-sync track")


# ---------------------------------------------------------------------------------------------------
# Music

A4 = 440.0
NOTE_NAMES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def frequency(note):
    """"A4" -> 440 Hz, "C#5", "Bb3" ..."""
    name, rest = note[0], note[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    semitones = NOTE_NAMES[name] + shift + 12 * (int(rest) - 4)
    return A4 * 2 ** (semitones / 12)


@dataclass
class Piece:
    name: str           # sound\music\<name>.WAV
    beat: float         # seconds
    bars: int
    beats_per_bar: int
    notes: list         # (bar, beat, length in beats, note, voice)
    reverb: list        # sox reverb arguments

    def length(self):
        return self.beat * self.beats_per_bar * self.bars


def note_command(out, voice, note, seconds):
    f = f"{frequency(note):.3f}"
    if voice == "pluck":
        effects = ["synth", f"{seconds:.4f}", "pluck", f, "fade", "q", "0.002", f"{seconds:.4f}",
                   f"{seconds * 0.6:.4f}", "gain", "-12"]
    elif voice == "bell":
        effects = ["synth", f"{seconds:.4f}", "sine", f, "synth", f"{seconds:.4f}", "sine", "mix",
                   f"{frequency(note) * 2.76:.3f}", "fade", "q", "0.002", f"{seconds:.4f}",
                   f"{seconds * 0.95:.4f}", "gain", "-16"]
    else:
        effects = ["synth", f"{seconds:.4f}", "sine", f, "tremolo", "0.5", "30", "fade", "t",
                   f"{seconds * 0.35:.4f}", f"{seconds:.4f}", f"{seconds * 0.45:.4f}", "gain", "-20"]
    run([*SOX, "-n", *FORMAT, str(out), *effects])


def arpeggio(bar, chord, beats, pattern):
    return [(bar, beat, 1.6, chord[index], "pluck") for beat, index in zip(range(beats), pattern)]


def harbour_notes():
    """An evening waltz in A minor on a plucked string over soft chords."""
    chords = [("A2", "E3", "A3", "C4"), ("F2", "C3", "F3", "A3"), ("C3", "G3", "C4", "E4"),
              ("G2", "D3", "G3", "B3"), ("A2", "E3", "A3", "C4"), ("F2", "C3", "F3", "A3"),
              ("D3", "A3", "D4", "F4"), ("E2", "B2", "E3", "G#3")]
    melody = [(0, 0, 2, "E5"), (0, 2, 1, "C5"), (1, 0, 3, "A4"), (2, 0, 2, "G4"), (2, 2, 1, "E4"),
              (3, 0, 2, "D5"), (3, 2, 1, "B4"), (4, 0, 2, "C5"), (4, 2, 1, "E5"), (5, 0, 3, "A4"),
              (6, 0, 2, "F5"), (6, 2, 1, "D5"), (7, 0, 3, "B4")]
    notes = []
    for bar, chord in enumerate(chords):
        notes += arpeggio(bar, chord, 3, [0, 2, 3])
        notes += [(bar, 0, 3.0, chord[1], "pad"), (bar, 0, 3.0, chord[2], "pad")]
    notes += [(bar, beat, length + 0.5, note, "pluck") for bar, beat, length, note in melody]
    return notes


def tower_notes():
    """Slow, hushed chords in D minor for the tower, with a bell now and then."""
    chords = [("D3", "A3", "F4"), ("Bb2", "F3", "D4"), ("F3", "C4", "A4"), ("A2", "E3", "C#4")]
    bells = [(0, 0, "A5"), (0, 2, "F5"), (1, 0, "D5"), (1, 3, "F5"), (2, 0, "C6"), (2, 2, "A5"),
             (3, 0, "E5"), (3, 2, "C#5")]
    notes = []
    for bar, chord in enumerate(chords):
        notes += [(bar, 0, 4.0, note, "pad") for note in chord]
    notes += [(bar, beat, 3.0, note, "bell") for bar, beat, note in bells]
    return notes


MUSIC = [
    Piece("harbour", 60 / 84, 8, 3, harbour_notes(), ["reverb", "40", "50", "70"]),
    Piece("tower", 60 / 60, 4, 4, tower_notes(), ["reverb", "70", "40", "100"]),
]


def make_loop_pcm(piece, out):
    """The piece played twice with its reverb, of which the second time is kept: it starts with the
    first time's echoes, so the loop joins without a seam."""
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        inputs = []
        bar_length = piece.beat * piece.beats_per_bar
        for repeat in range(2):
            for bar, beat, length, note, voice in piece.notes:
                start = repeat * piece.length() + bar * bar_length + beat * piece.beat
                seconds = length * piece.beat
                note_file = folder / f"n{len(inputs):04d}.wav"
                note_command(note_file, voice, note, seconds)
                placed = folder / f"p{len(inputs):04d}.wav"
                run([*SOX, str(note_file), *FORMAT, str(placed), "pad", f"{start:.4f}"])
                inputs += ["-v", "1", str(placed)]
        mixed = folder / "mixed.wav"
        run([*SOX, "-m", *inputs, *FORMAT, str(mixed), *piece.reverb, "gain", "-n", "-3"])
        run([*SOX, str(mixed), *FORMAT, str(out), "trim", f"{piece.length():.4f}", f"{piece.length():.4f}"])


def ogg_in_riff(ogg):
    """A RIFF WAVE file whose "data" chunk holds the whole Ogg Vorbis stream. The format chunk says
    Ogg Vorbis (tag 0x674F), mono, 44100 Hz; the engine looks only at the data chunk."""
    fmt = struct.pack("<HHIIHH", 0x674F, 1, RATE, 0, 1, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(ogg)) + ogg
    if len(ogg) % 2:
        body += b"\0"  # chunks are padded to an even length
    return b"RIFF" + struct.pack("<I", len(body)) + body


def make_music(piece):
    out = SOUND / "music" / f"{piece.name}.WAV"
    out.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        pcm, ogg = Path(folder) / "loop.wav", Path(folder) / "loop.ogg"
        make_loop_pcm(piece, pcm)
        run(["oggenc", "--quiet", "-q", "1", "--serial", OGG_SERIAL, "-o", str(ogg), str(pcm)])
        out.write_bytes(ogg_in_riff(ogg.read_bytes()))
    check_no_track_mark(out)


# ---------------------------------------------------------------------------------------------------
# The intro movie's sound: the sea, the narration, and the lamp going out.

LAMP_OUT_AT = 2.2    # seconds into the movie
NARRATION_AT = 0.4
MOVIE_TAIL = 1.2     # seconds of sea after the narration


def make_intro_sound():
    out = SOUND / "intro.WAV"
    out.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        voice = folder / "voice.wav"
        speak(NARRATION[1], NARRATION[2], voice, pad_end=0)
        voice_length = len(read_samples(voice)) / RATE
        length = NARRATION_AT + voice_length + MOVIE_TAIL
        sea, thump, placed = folder / "sea.wav", folder / "thump.wav", folder / "placed.wav"
        run([*SOX, "-n", *FORMAT, str(sea), "synth", f"{length:.4f}", "brownnoise", "lowpass", "500",
             "tremolo", "0.15", "60", "fade", "t", "0.8", f"{length:.4f}", "1.0", "gain", "-n", "-14"])
        run([*SOX, "-n", *FORMAT, str(thump), "synth", "1.2", "sine", "90-45", "fade", "q", "0.01",
             "1.2", "1.1", "gain", "-n", "-10", "pad", str(LAMP_OUT_AT)])
        run([*SOX, str(voice), *FORMAT, str(placed), "pad", str(NARRATION_AT)])
        run([*SOX, "-m", "-v", "1", str(sea), "-v", "1", str(thump), "-v", "1", str(placed), *FORMAT,
             str(out), "trim", "0", f"{length:.4f}", "gain", "-n", "-1"])
    check_no_track_mark(out)


def intro_length():
    """Seconds of the intro's sound, which is the movie's clock."""
    return len(read_samples(SOUND / "intro.WAV")) / RATE


# ---------------------------------------------------------------------------------------------------

def jobs():
    """(output below demo/Resources, function) for every sound file."""
    result = [(f"Block4/sound/speech/{line.key}.WAV", lambda line=line: make_speech(line)) for line in SPEECH]
    result.append(("Block4/sound/subtitres.sub", make_subtitles))
    for name, effects in FOOTSTEPS.items():
        path = SOUND / "steps" / f"{name}.WAV"
        result.append((f"Block4/sound/steps/{name}.WAV",
                       lambda path=path, effects=effects: (sox_make(path, *effects), check_no_track_mark(path))))
    for name, effects in EFFECT_SOUNDS.items():
        path = SOUND / f"{name}.WAV"
        result.append((f"Block4/sound/{name}.WAV",
                       lambda path=path, effects=effects: (sox_make(path, *effects), check_no_track_mark(path))))
    result += [(f"Block4/sound/music/{piece.name}.WAV", lambda piece=piece: make_music(piece)) for piece in MUSIC]
    result.append(("Block4/sound/intro.WAV", make_intro_sound))
    return result
