import engine

def Init():
    engine.AddPassive("well", [6, 0, 0, 10, 0, 5, 8], 0, 10, 1)

def Start():
    engine.Test(2)
