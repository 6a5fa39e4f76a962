import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Start():
    # Any index of 5 or more is the subtitles switch: on for exactly 1, off for anything else.
    engine.SetOption(7, 1)
    engine.GetOption(5)
    engine.SetOption(7, 2)
    engine.GetOption(5)
    engine.SetOption(0, 300)
    engine.SetOption(-1, 5)
    engine.GetOption(0)
