import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Start():
    engine.LoadLevel("street", "")

def Click_Keypress(char, key):
    if key == 27:
        engine.CallMenu()
