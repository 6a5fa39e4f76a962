import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    # The pointer: the display finds what lies under it when it moves.
    engine.AddCursor("arrow", "ui\\cursor.MULT", 8)

def Start():
    engine.LoadLevel("street", "")

def Unhandled(name):
    pass

def GotoHeroes(name, x, y):
    pass

def Unclick(x, y):
    pass

def Click_Keypress(char, key):
    pass

def Click_Keyup(char, key):
    pass
