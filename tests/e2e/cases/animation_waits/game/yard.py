import engine

def Init():
    engine.LoadBack("BACK\\harbour.TIF")
    engine.AddVisible("door", 0, 20, 1)
    engine.AddAnim("door", "harbour\\door.MULT", 8)
    engine.AddVisible("gull", 0, 10, 1)
    engine.AddAnim("gull", "harbour\\gull.MULT", 12)

def Start():
    pass

def Click_Keypress(char, key):
    if key == 97:
        # The whole door, frames 1 to 5; stopped after its last frame, it stands on frame 6.
        engine.AStartW("door")
        engine.AStop("door")
    elif key == 98:
        # Frames 5 to 9 of the gull.
        engine.AStartW(5, "gull", 9)
        engine.AStop("gull")
    elif key == 99:
        # No such animation, and no name at all: no wait.
        engine.AStartW("nosuch")
        engine.AStartW(3)
    elif key == 100:
        engine.AStart(1, "door", 0, "Opened", 2)

def Click_Opened(x, y):
    engine.Test(7)
