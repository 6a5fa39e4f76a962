import engine

def Init():
    engine.LoadBack("BACK\\cottage.TIF")
    engine.AddActive("unblock", 600, 100, 700, 200, 0, 10, 1)

def Start():
    # Two blocks and one release: still blocked, the pointer hidden.
    engine.Block(1)
    engine.Block(1)
    engine.Block(0)

def Enter_unblock():
    # The second release: input comes back, and the pointer with it.
    engine.Block(0)

def Click_Keypress(char, key):
    pass
