import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Start():
    for index in [0, 1, 2, 3, 4, 5, 99, -1]:
        engine.GetOption(index)
