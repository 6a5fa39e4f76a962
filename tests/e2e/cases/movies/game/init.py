import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Start():
    engine.LoadLevel("cottage", "")
