import engine

def Init():
    engine.AddVisible("lamp", 0, 20, 1)
    engine.AddAnim("lamp", "cottage\\lamp.MULT", 10)

def Start():
    # Two blocks and one release: still blocked, the pointer hidden.
    engine.Block(1)
    engine.Block(1)
    engine.Block(0)
    engine.AStart(1, "lamp", 0, "Lit", 3)

def Click_Lit(x, y):
    # The second release: input comes back, and the pointer with it.
    engine.Block(0)

def Click_Keypress(char, key):
    pass
