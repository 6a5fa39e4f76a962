import engine

def Init():
    engine.LoadBack("BACK\\yard.TIF")
    engine.AddVisible("post", 0, 150, 1)
    engine.AddAnim("post", "yard\\post.MULT", 50)
    # depth = 255 - grey, grey = y / 3; scale = 100 x 1.5 / (depth + 100): about 0.74 at the gate
    # (depth 102, in front of the post's 150) and 0.52 at the top (depth 189, behind it).
    engine.SetFocus(100.0, 1.0, 1.5)
    engine.LoadMask("MASK\\yard.TIF")
    engine.AddPortal("gate", 500, 460)

def Start():
    engine.AStart(1, "post", 1)

def Click_Keypress(char, key):
    if key == 102:
        engine.Setxy("Ada", 506, 200)
    elif key == 103:
        engine.Goto("Ada", 100, 200)
        engine.Test(2)
    elif key == 104:
        engine.Test(engine.GetHeroes("Ada"))
