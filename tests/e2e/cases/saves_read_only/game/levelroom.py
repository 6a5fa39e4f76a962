import engine

candles = 7

def Init():
    pass

def Start():
    pass

def OnLoad():
    engine.Test(candles)
