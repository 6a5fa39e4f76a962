# A timer of 100 ms at a fixed step of 20 ms: it fires at 140 ms and is due again at 240, when the
# window is minimised. The first frame after 12 seconds away finds it more than 10 seconds late: it
# starts again from that frame without firing, and fires in the next frame, then every 120 ms.
import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    pass

def Start():
    engine.SetTimer("lamp", 10)

def Click_lamp():
    pass
