import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

def Init():
    # Ten walk frames a second; in every direction frame 2 plays footstep sound 0, frame 4 sound 1.
    engine.AddHero("Ada", "ada", 12, 10, 10, 10, 10, 10, 10, 10, 10, [[2, 0, 4, 1]] * 8)
    engine.Primary("Ada")
    engine.SetSurfaces([["step\\tap.wav", "step\\tock.wav"], ["step\\knock.wav"]])
    engine.SetSurface(0)

def Start():
    engine.LoadLevel("street", "west")

def GotoHeroes(name, x, y):
    engine.Goto(name, x, y)
