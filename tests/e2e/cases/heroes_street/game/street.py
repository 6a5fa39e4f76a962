import engine

def Init():
    engine.LoadBack("BACK\\street.TIF")
    engine.AddPortal("west", 100, 450)
    engine.AddPortal("east", 1500, 450)
    engine.LoadMask("MASK\\street.TIF")

def Start():
    pass

def Click_Keypress(char, key):
    if key == 115:
        engine.Setxy("Pip", 1000, 450)
        engine.Goto("Ada", 1000, 450)
        engine.Test(2)
    elif key == 112:
        engine.GotoPortal("east")
        engine.Test(3)
        engine.Test(engine.GetShift())
