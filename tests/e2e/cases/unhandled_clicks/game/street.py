import engine

def Init():
    engine.LoadBack("BACK\\harbour.TIF")
    # Background pixels; the view is scrolled by 100, so each zone is 100 pixels further left on the screen.
    engine.AddActive("nofunc", 200, 100, 300, 200, 0, 10, 1)
    engine.AddActive("objz", 400, 100, 500, 200, 0, 10, 1)
    engine.AddActive("counted", 600, 100, 700, 200, 0, 10, 1)

def Start():
    engine.BShift(100)

def Click_objz(x, y):
    # ObjZ does not count: the click still ends in "Unhandled".
    engine.ObjZ("objz", 5)

def Click_counted(x, y):
    engine.Test(1)
