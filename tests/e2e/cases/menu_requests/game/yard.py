import engine

def Init():
    engine.Test(2)

def Start():
    engine.Test(20)
