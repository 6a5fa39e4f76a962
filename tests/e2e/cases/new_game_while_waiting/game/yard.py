import engine

def Init():
    engine.AddVisible("door", 0, 20, 1)
    engine.AddAnim("door", "harbour\\door.MULT", 8)
    engine.AddVisible("gull", 0, 10, 1)
    engine.AddAnim("gull", "harbour\\gull.MULT", 12)

def Start():
    pass

def Click_Keypress(char, key):
    if key == 97:
        engine.AStart(1, "gull", 0, "Later", 2)
        # The gull's end asks for a new game while this waits for the door.
        engine.AStartW("door")
        engine.GetState()

def Click_Later(x, y):
    engine.NewGame()
