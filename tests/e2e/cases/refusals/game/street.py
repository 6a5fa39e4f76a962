# What does not fit is refused with an error the script can catch; engine.Test says which was caught.
import engine

def Init():
    for n in range(11):
        try:
            engine.AddPortal("p%d" % n, n, n)
        except RuntimeError, error:
            engine.Test(100 + n)
    # A polygon takes as many values as it is given.
    engine.AddPassive("big", range(100), 0, 10, 1)
    try:
        engine.AddPassive("notalist", (1, 2), 0, 10, 1)
    except TypeError:
        engine.Test(201)
    try:
        engine.SetSurfaces([["a"]] * 11)
    except ValueError:
        engine.Test(300)
    engine.SetSurfaces([["step1.WAV", "step2.WAV"], ["wood.WAV"]])
    engine.SetSurface(5)
    # The talk object: it exists, stops, and starts (with no list it plays nothing and ends). A cursor
    # with a rate of 0 is a talk of no entries: it shows nothing.
    engine.AStop("Talk")
    engine.AStart(1, "Talk", 0)
    engine.AddCursor("still", "ui\\cursor.MULT", 0)
    # Names that match nothing do nothing.
    engine.AStop("nosuch")
    engine.GetColNum("nosuch", 1, 0)
    engine.GetList("nosuch")
    engine.AddAnim("lamp", "cottage\\lamp.MULT", 10)
    engine.GetColNum("lamp", 7, 0)
    engine.GetColNum("lamp", 8, 0)
    engine.GetColNum("lamp", 1, 5)
    engine.AddTool("early", "ui\\key.MULT", 6)

def Start():
    pass
