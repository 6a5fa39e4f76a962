import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    engine.AddHero("Ada", "ada", 12, 50, 50, 50, 50, 50, 50, 50, 50)
    engine.AddHero("Pip", "pip", 8, 50, 50, 50, 50, 50, 50, 50, 50)
    engine.Link("Ada", "Pip")
    engine.Primary("Ada")

def Start():
    engine.LoadLevel("street", "west")

def GotoHeroes(name, x, y):
    engine.Goto(name, x, y)
    engine.Test(1)
    engine.Test(engine.GetShift())
