# Inside Ada's cottage: the front door back to the street, the lamp and the matches on the table, the
# spare lamp in the dark under the bed, and Pip, who knows where things are.
import engine
import init

# The talk with Pip. Entries are [active, line, target]: a spoken line and the head that says it, or
# a choice (a subtitle key) and the list it leads to.
WHERE = [[1, "sound\\speech\\pip_c2.WAV", "piphead"],
         [1, "$AskAgain", 0]]
KEY = [[1, "sound\\speech\\pip_c3.WAV", "piphead"],
       [1, "$AskAgain", 0]]
BYE = [[1, "sound\\speech\\ada_c2.WAV", "adahead"]]
TALK = [[1, "sound\\speech\\ada_c1.WAV", "adahead"],
        [1, "sound\\speech\\pip_c1.WAV", "piphead"],
        [1, "c_where", WHERE],
        [1, "c_key", KEY],
        [1, "c_bye", BYE]]
CHOICE = 2


def Init():
    engine.LoadBack("BACK\\cottage.TIF")
    init.pocket(800)
    engine.LoadMask("MASK\\cottage.TIF")
    engine.SetFocus(27, 0.1, 1.185185)
    engine.AddPortal("door", 150, 500)
    engine.AddPortal("table", 372, 500)
    engine.AddPortal("bed", 694, 500)
    engine.AddPortal("fire", 548, 460)
    engine.AddPortal("rug", 300, 560)
    engine.AddVisible("lamp", init.LOOK, 20, 1)
    engine.AddAnim("lamp", "cottage\\lamp.MULT", 10)
    engine.AddVisible("matchbox", init.TAKE, 20, 1)
    engine.AddAnim("matchbox", "cottage\\matchbox.MULT", 6)
    engine.AddVisible("spare", init.TAKE, 20, 1)
    engine.AddAnim("spare", "cottage\\spare.MULT", 6)
    init.heads()
    engine.AddAnim("talk", "", 0, TALK)
    engine.AddActive("frontdoor", 50, 232, 140, 420, init.EXIT, 30, 1)
    engine.AddActive("window", 200, 110, 320, 236, init.LOOK, 30, 1)
    engine.AStart(1, "lamp", 1, "", 6)
    engine.AStart(1, "matchbox", 1)
    engine.AStart(1, "spare", 1)


def Start():
    init.arrive("cottage", 1)
    engine.BShift(0)
    engine.StartMusic("sound\\music\\harbour.WAV")
    engine.ChangeCursor("Pip", init.TALK)


def OnLoad():
    init.resume()
    engine.ChangeCursor("Pip", init.TALK)


def Click_frontdoor(x, y):
    ada()
    init.walk(150, 500)
    engine.LoadLevel("harbour", "door")


def Click_window(x, y):
    # Ada looks out at the dark lighthouse. Goto1 counts as no answer by itself: Test says the click
    # was answered, so the tool in hand (if any) stays in hand.
    engine.Goto1("", 260, 480)
    engine.Test(1)


def Click_lamp(x, y):
    # Frames 1 to 6 burn (numbered 1), frame 7 is the lamp gone cold (numbered 0).
    frame = engine.AStop("lamp")
    if engine.GetColNum("lamp", frame, 0) == 1:
        engine.AStart(7, "lamp", 0)
    else:
        engine.AStart(1, "lamp", 1, "", 6)


def Click_matchbox(x, y):
    init.walk(372, 500)
    engine.AStop("matchbox")
    engine.Hide("matchbox")
    init.take("matches")


# --- Pip ----------------------------------------------------------------------------------------------

def Click_Pip(x, y):
    if init.events.has_key("pip"):
        return
    # Nobody walks off in the middle of a talk; Ada turns to Pip.
    engine.StopHero("")
    init.talk("talk")
    # Once said, the greeting is not said again: the next talk begins with the questions.
    talk = engine.GetList("talk")
    talk[0][0] = 0
    talk[1][0] = 0
    init.events["talked"] = 1


def AskAgain(talk, target):
    # Back to the questions.
    return [talk, CHOICE]


def Click_Keypress(char, key):
    # Tab: the player plays Pip, who can go where Ada cannot, and back.
    if key == init.TAB and init.events.has_key("talked"):
        if init.events.has_key("pip"):
            ada()
        else:
            pip()
    else:
        init.Click_Keypress(char, key)


def pip():
    # Pip leaves Ada's side and takes the lead.
    init.events["pip"] = 1
    engine.Unlink("Pip")
    engine.Primary("Pip")
    engine.ChangeCursor("Pip", init.ARROW)


def ada():
    if not init.events.has_key("pip"):
        return
    del init.events["pip"]
    engine.Primary("Ada")
    engine.Link("Ada", "Pip")
    engine.ChangeCursor("Pip", init.TALK)


def Click_spare(x, y):
    if not init.events.has_key("pip"):
        # Ada cannot reach under the bed; Pip tells her so.
        init.walk(694, 500)
        init.say("pip_c2")
        return
    # Pip crawls under the bed and drags the spare lamp out.
    engine.GotoPortal("bed")
    engine.AStop("spare")
    engine.Clear("spare")
    ada()
    # Pip sits with the lamp between his paws; Ada may come right up to him to take it.
    engine.SetRadius("Pip", 10)
    init.walk(650, 520)
    engine.SetRadius("Pip", 24)
    init.take("sparelamp")
    # Ada carries the spare lamp before her from now on, up to the lamp room.
    engine.ReloadBase("Ada", "adalamp", 20, 15, 15, 15, 15, 15, 15, 15, 15)
