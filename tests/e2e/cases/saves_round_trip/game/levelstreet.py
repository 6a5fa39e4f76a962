import engine
import init

lamp = "lit"

def Init():
    engine.AddActive("door", 100, 100, 200, 200, 0, 10, 1)
    engine.AddAnim("lamp", "cottage\\lamp.MULT", 10)
    engine.AddPortal("gate", 5, 6)

def Start():
    engine.Test(1)
    engine.Setxy("Ada", 300, 200)
    engine.Setxy("Pip", 340, 200)

def OnLoad():
    # The variables are those of the save: "lit" and no visits.
    engine.Test(len(lamp))
    engine.Test(init.visits)
