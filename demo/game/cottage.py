# Inside Ada's cottage: the front door back to the street, and the lamp on the table.
import engine


def Init():
    engine.LoadBack("BACK\\cottage.TIF")
    engine.AddPortal("door", 150, 500)
    engine.AddVisible("lamp", 1, 20, 1)
    engine.AddAnim("lamp", "cottage\\lamp.MULT", 10)
    engine.AddActive("frontdoor", 50, 232, 140, 420, 1, 30, 1)


def Start():
    engine.BShift(0)
    engine.AStart(1, "lamp", 1, "", 6)


def Click_frontdoor(x, y):
    engine.LoadLevel("harbour", "door")


def Click_lamp(x, y):
    # Frames 1 to 6 burn (numbered 1), frame 7 is the lamp gone cold (numbered 0).
    frame = engine.AStop("lamp")
    if engine.GetColNum("lamp", frame, 0) == 1:
        engine.AStart(7, "lamp", 0)
    else:
        engine.AStart(1, "lamp", 1, "", 6)
