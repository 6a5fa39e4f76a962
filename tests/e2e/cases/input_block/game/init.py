import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    engine.AddCursor("arrow", "ui\\cursor.MULT", 8)

def Start():
    engine.LoadLevel("room", "")
