# The harbour street at dusk: Ada's door on the left, the chandler's shop, the quay with the boat, and
# the dark lighthouse on the headland at the far right. The view follows Ada along the street.
import engine
import init

# The boat's outline at rest: hull and wheelhouse.
HULL = [1141, 420, 1173, 418, 1173, 370, 1225, 370, 1225, 416, 1337, 404, 1320, 438, 1301, 454,
        1155, 454, 1144, 440]


def Init():
    engine.LoadBack("BACK\\harbour.TIF")
    init.pocket(1600)
    engine.LoadMask("MASK\\harbour.TIF")
    engine.SetFocus(16, 0.1, 1.3125)
    engine.AddPortal("start", 300, 540)
    engine.AddPortal("door", 570, 500)
    engine.AddPortal("quay", 1235, 500)
    engine.AddPortal("headland", 1560, 520)
    engine.AddVisible("door", init.EXIT, 20, 1)
    engine.AddAnim("door", "harbour\\door.MULT", 8)
    engine.AddVisible("boat", init.LOOK, 20, 1)
    engine.AddAnim("boat", "harbour\\boat.MULT", 6)
    engine.AddVisible("gull", 0, 30, 1)
    engine.AddAnim("gull", "harbour\\gull.MULT", 12)
    engine.AddActive("chandler", 204, 350, 398, 470, init.LOOK, 30, 1)
    engine.AddActive("lighthouse", 1484, 124, 1516, 270, init.EXIT, 30, 1)
    engine.AddPassive("hull", HULL, init.LOOK, 15, 1)


def Start():
    came_from = init.place
    init.arrive("harbour", 0)
    engine.BShift(-1)
    engine.StartMusic("sound\\music\\harbour.WAV")
    if came_from == "cottage":
        # The door Ada came out of swings shut behind her.
        engine.AStart(3, "door", 0)
    else:
        # Its last frame is the closed door, shown and left.
        engine.AStart(5, "door", 0)
    engine.AStart(1, "boat", 1)
    gulls()
    if not init.events.has_key("dark"):
        init.events["dark"] = 1
        init.say("ada_h1")


def OnLoad():
    init.resume()
    engine.SetTimer("gull", 1500)


def gulls():
    # A gull crosses the sky now, and again every fifteen seconds.
    Click_gull()
    engine.SetTimer("gull", 1500)


# The timer "gull" calls this with nothing; a click on the gull itself, with the place clicked.
def Click_gull(x=0, y=0):
    engine.AStart(1, "gull", 0)
    init.effect("efgull")


def leave(level, entry):
    engine.KillTimer("gull")
    engine.LoadLevel(level, entry)


def Click_door(x, y):
    init.walk(570, 500)
    # Nobody clicks anything else while the door swings open.
    engine.Block(1)
    init.effect("efdoor")
    engine.AStart(1, "door", 0, "DoorOpen", 3)


def Click_DoorOpen(x, y):
    engine.Block(0)
    leave("cottage", "door")


def Click_chandler(x, y):
    # The chandler sells Ada the oil for the lamp.
    init.walk(300, 492)
    if not init.found.has_key("oilcan"):
        init.take("oilcan")


def Click_hull(x, y):
    # The key of the lamp room hangs on a nail by the wheelhouse: Ada goes to the quay below the
    # place she was shown (the click is on the screen, the quay in the street).
    init.walk(x + engine.GetShift(), 500)
    if not init.found.has_key("key"):
        init.take("key")


Click_boat = Click_hull


def Click_lighthouse(x, y):
    init.walk(1560, 520)
    leave("lighthouse", "door")


def Enter_boat():
    # The boat lies still while the player looks at it.
    engine.AnimPause("boat", 1)


def Leave_boat():
    engine.AnimPause("boat", 0)


# The hull's outline lies in front of the boat's picture: it holds the boat still too.
Enter_hull = Enter_boat
Leave_hull = Leave_boat
