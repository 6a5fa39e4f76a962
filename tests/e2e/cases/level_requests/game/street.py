# Each level says who it is with engine.Test: 1 for its "Init", 10 for its "Start".
import engine

def Init():
    engine.Test(1)
    engine.AddActive("door", 100, 100, 200, 200, 0, 10, 1)
    engine.AddAnim("lamp", "cottage\\lamp.MULT", 10)

def Start():
    engine.Test(10)

def Click_door(x, y):
    # The request waits for the next frame: the rest of this still runs in the street.
    engine.LoadLevel("yard", "")
    engine.AStop("lamp")
