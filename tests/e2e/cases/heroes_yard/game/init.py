import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    # Ada walks 50 frames a second in every direction, 8 pixels a frame at full size.
    engine.AddHero("Ada", "ada", 12, 50, 50, 50, 50, 50, 50, 50, 50)
    engine.Primary("Ada")

def Start():
    engine.LoadLevel("yard", "gate")

def GotoHeroes(name, x, y):
    # The wait ends in the frame the walk does.
    engine.Goto(name, x, y)
    engine.Test(1)
