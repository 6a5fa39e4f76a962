import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    # The pointer: the display finds what lies under it when it moves.
    engine.AddCursor("arrow", "ui\\cursor.MULT", 8)

def Start():
    engine.LoadLevel("street", "")

def Click_Keypress(char, key):
    if key == 27:
        engine.CallMenu()
    elif key == 114:
        engine.RetGame()
