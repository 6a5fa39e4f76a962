# Save, change everything, load, save again: the second save is the first, byte for byte. A cut copy
# of the save is refused, and the game goes on as it was.
import engine
import traceback
# Saves hold the variables of every level module loaded: the yard's is loaded from the start, so that
# the save made before the first visit to the yard holds the same modules as the one made after.
import levelyard

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

visits = 0

def Init():
    # Two heroes in a party, Ada leading and primary.
    engine.AddHero("Ada", "ada", 8, 10, 10, 10, 10, 10, 10, 10, 10)
    engine.AddHero("Pip", "pip", 8, 10, 10, 10, 10, 10, 10, 10, 10)
    engine.Link("Ada", "Pip")
    engine.Primary("Ada")

def Start():
    engine.StartMusic("music\\sea.wav")
    engine.LoadLevel("levelstreet", "")

def Click_Keypress(char, key):
    global visits
    import levelstreet
    if key == 115:
        engine.DoScreenshot("")
        engine.Save("slot1.sav")
    elif key == 99:
        visits = 99
        levelstreet.lamp = "broken"
        engine.StartMusic("music\\storm.wav")
        engine.Unlink("Ada")
        engine.LoadLevel("levelyard", "")
    elif key == 108:
        engine.Load("slot1.sav")
    elif key == 100:
        engine.Save("slot2.sav")
    elif key == 116:
        data = open("slot1.sav", "rb").read()
        open("cut.sav", "wb").write(data[:len(data) - 10])
        engine.Load("cut.sav")
    elif key == 118:
        engine.Test(visits)
        engine.Test(len(levelstreet.lamp))
        engine.Test(engine.IsFileExist("SLOT1.SAV"))
        engine.Test(engine.IsFileExist("nothing.sav"))
