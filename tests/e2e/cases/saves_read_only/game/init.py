# A game folder without write permission: the options and the save go to the player's own folder
# (made with its subfolder as needed), and the game reads them back from there, names in any case.
import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    pass

def Start():
    engine.LoadLevel("levelroom", "")

def Click_Keypress(char, key):
    import levelroom
    if key == 115:
        engine.Save("slots\\Slot1.sav")
    elif key == 99:
        levelroom.candles = 1
    elif key == 108:
        engine.Load("SLOTS\\slot1.sav")
    elif key == 118:
        engine.Test(levelroom.candles)
        engine.Test(engine.IsFileExist("slots\\SLOT1.sav"))
