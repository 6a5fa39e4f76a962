import engine

def Init():
    engine.LoadBack("BACK\\street.TIF")
    engine.AddPortal("west", 100, 450)
    engine.LoadMask("MASK\\street.TIF")

def Start():
    pass

def Click_Keypress(char, key):
    if key == 119:
        # The wooden floor's set: its sound 0 knocks, and it has no sound 1.
        engine.SetSurface(1)
