import engine

def Init():
    engine.Test(3)
    engine.AddActive("both", 300, 100, 400, 200, 0, 10, 1)

def Start():
    engine.Test(30)

def Click_both(x, y):
    # Two requests in one frame: only the last is carried out.
    engine.LoadLevel("yard", "")
    engine.LoadLevel("street", "")
