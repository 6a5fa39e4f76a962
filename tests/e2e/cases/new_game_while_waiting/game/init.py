import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    # A result tells a working call from a cancelled one (which gives None).
    engine.GetOption(0)

def Start():
    engine.LoadLevel("yard", "")
