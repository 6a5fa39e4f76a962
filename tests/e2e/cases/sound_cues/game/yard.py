import engine

def Init():
    engine.LoadBack("BACK\\night.TIF")
    engine.AddVisible("door", 0, 20, 1)
    # A sound-synchronised loop on frames 1 and 2: frame 1 starts the sound, the two frames repeat
    # while it plays, then frames 3 to 5 play and the end function is called. The two sounds last the
    # same 320 ms, one at 22050 Hz, one at 44100 Hz: both loops end together.
    engine.AddAnim("slow", "harbour\\door.MULT", 25, [[1, 2, "door", "e2e\\slow.wav"]])
    engine.AddAnim("fast", "harbour\\door.MULT", 25, [[1, 2, "door", "e2e\\fast.wav"]])
    engine.AddAnim("long", "harbour\\door.MULT", 25, [[1, 2, "door", "e2e\\long.wav"]])
    # A loop over three frames follows the speech's lip-sync: frame 1 for a shut mouth, 3 for an
    # open one. The other cues play a sound once (0 and below -10) or looping (-10).
    engine.AddAnim("talk", "harbour\\door.MULT", 25,
                   [[1, 3, "door", "e2e\\talk.wav"], [2, 0, "ping", "e2e\\ping.wav"],
                    [2, -10, "hum", "e2e\\ping.wav"], [2, -11, "tick", "e2e\\fast.wav"]])
    engine.SetReverb([10, 20, 30], [1])

def Start():
    engine.AStart(1, "slow", 0, "SlowDone")
    engine.AStart(1, "fast", 0, "FastDone")

def Click_Keypress(char, key):
    if key == 108:
        engine.AStart(1, "long", 0, "LongDone")
        engine.PlaySound("e2e\\ping.wav", 300)
        engine.StartMusic("e2e\\ping.wav")
    elif key == 116:
        engine.AStop("long")
        engine.AStart(1, "talk", 0, "TalkDone")

def Click_SlowDone(x, y):
    engine.Test(1)

def Click_FastDone(x, y):
    engine.Test(2)

def Click_LongDone(x, y):
    engine.Test(3)

def Click_TalkDone(x, y):
    engine.Test(4)
