import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    engine.AddCursor("arrow", "ui\\cursor.MULT", 8)
    engine.AddCursor("look", "ui\\look.MULT", 8)
    engine.AddToolbar("inventory", 8, 1, 64, 64, 24, 8, "ui\\toolbar.MULT", 1)
    engine.AddTool("oilcan", "ui\\oilcan.MULT", 6)
    engine.AddTool("key", "ui\\key.MULT", 6)
    engine.Addtol("oilcan")
    engine.Addtol("key")
    engine.Show("inventory")

def Start():
    engine.LoadLevel("room", "")
