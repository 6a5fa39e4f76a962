import engine

def Init():
    engine.Test(2)

def Start():
    engine.Test(20)
    # Made while the yard is being entered: carried out in the next frame.
    engine.LoadLevel("shed", "")
