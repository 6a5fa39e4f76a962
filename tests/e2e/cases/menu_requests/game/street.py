import engine

def Init():
    engine.Test(1)

def Start():
    engine.Test(10)

def OnLoad():
    engine.Test(11)
    # Back from the menu: a request made here is dropped, unless the way back named a level.
    engine.LoadLevel("yard", "")
