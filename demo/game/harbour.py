# The harbour street at dusk: Ada's door on the left, the chandler's shop, the quay with the boat, and
# the dark lighthouse on the headland at the far right.
import engine
import init

RIGHT = 275
LEFT = 276

# The boat's outline at rest: hull and wheelhouse.
HULL = [1141, 420, 1173, 418, 1173, 370, 1225, 370, 1225, 416, 1337, 404, 1320, 438, 1301, 454,
        1155, 454, 1144, 440]


def Init():
    engine.LoadBack("BACK\\harbour.TIF")
    engine.AddPortal("start", 300, 540)
    engine.AddPortal("door", 570, 500)
    engine.AddVisible("door", 1, 20, 1)
    engine.AddAnim("door", "harbour\\door.MULT", 8)
    engine.AddVisible("boat", 1, 20, 1)
    engine.AddAnim("boat", "harbour\\boat.MULT", 6)
    engine.AddVisible("gull", 0, 10, 1)
    engine.AddAnim("gull", "harbour\\gull.MULT", 12)
    engine.AddActive("chandler", 204, 350, 398, 470, 1, 30, 1)
    engine.AddActive("lighthouse", 1484, 124, 1516, 270, 1, 30, 1)
    engine.AddPassive("hull", HULL, 1, 15, 1)
    # Now and then a gull crosses the sky: every 15 seconds, wherever the player is (elsewhere the
    # call finds no "Click_gulls" and does nothing).
    engine.SetTimer("gulls", 1500)


def Start():
    engine.BShift(init.streetView)
    # The door stands closed: its last frame is the closed door, shown and left.
    engine.AStart(5, "door", 0)
    engine.AStart(1, "boat", 1)
    engine.AStart(1, "gull", 0)


def OnLoad():
    engine.BShift(init.streetView)


def Click_gulls():
    engine.AStart(1, "gull", 0)


def Click_door(x, y):
    # Nobody clicks anything else while the door swings open.
    engine.Block(1)
    engine.AStart(1, "door", 0, "DoorOpen", 3)


def Click_DoorOpen(x, y):
    engine.Block(0)
    engine.LoadLevel("cottage", "door")


def Click_chandler(x, y):
    # The chandler sells Ada the oil for the lamp.
    if not init.bought.has_key("oilcan"):
        init.bought["oilcan"] = 1
        engine.Addtol("oilcan")


def Click_hull(x, y):
    # The key of the lamp room hangs on a nail by the wheelhouse.
    if not init.bought.has_key("key"):
        init.bought["key"] = 1
        engine.Addtol("key")


def Enter_boat():
    # The boat lies still while the player looks at it.
    engine.AnimPause("boat", 1)


def Leave_boat():
    engine.AnimPause("boat", 0)


# The hull's outline lies in front of the boat's picture: it holds the boat still too.
Enter_hull = Enter_boat
Leave_hull = Leave_boat


def scroll(x):
    init.streetView = x
    engine.BShift(x)


def Click_Keypress(char, key):
    if key == RIGHT:
        scroll(800)
    elif key == LEFT:
        scroll(0)
    else:
        init.Click_Keypress(char, key)


def Unclick(x, y):
    # The right button looks at the other half of the street.
    scroll(800 - init.streetView)
