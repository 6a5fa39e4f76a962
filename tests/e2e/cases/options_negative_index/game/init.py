import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Start():
    # A negative index addresses no slot: it reads 0 and writes nothing, so the file keeps its extra
    # byte. The flag byte 7 reads as on.
    engine.SetOption(-1, 5)
    engine.GetOption(-1)
    engine.GetOption(5)
