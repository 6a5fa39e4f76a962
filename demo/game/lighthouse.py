# Inside the lighthouse: the door out to the headland, the long wooden stair up the back wall, and at
# its top the iron door of the lamp room, locked.
import engine
import init


def Init():
    engine.LoadBack("BACK\\lighthouse.TIF")
    init.pocket(800)
    engine.LoadMask("MASK\\lighthouse.TIF")
    engine.SetFocus(9, 0.1, 1.555556)
    engine.AddPortal("door", 100, 520)
    engine.AddPortal("foot", 170, 500)
    engine.AddPortal("half", 438, 300)
    engine.AddPortal("landing", 724, 148)
    engine.AddVisible("lampdoor", init.LOOK, 20, 1)
    engine.AddAnim("lampdoor", "lighthouse\\lampdoor.MULT", 8)
    # Whoever stands on the landing hides the door behind her. Once it is ajar (frame 2) the door
    # comes in front of her: she has slipped through into the lamp room.
    engine.ChangeZ("lampdoor", 2, "lampdoor", 4)
    engine.AddActive("towerdoor", 48, 340, 124, 470, init.EXIT, 30, 1)


def Start():
    init.arrive("lighthouse", 1)
    engine.BShift(0)
    engine.StartMusic("sound\\music\\tower.WAV")
    # The stone tower rings with every step: one echo, 40 per cent, dying away in 1.8 seconds.
    engine.SetReverb([1], [40], [1800])
    # The door's last frame is the closed door that the picture paints.
    engine.AStart(5, "lampdoor", 0)
    if init.events.has_key("unlocked") or init.events.has_key("tried"):
        engine.ChangeCursor("lampdoor", init.USE)
    # Pip waits on the stair while Ada is in the lamp room; she takes him along again.
    if engine.GetHeroes("Pip"):
        engine.Link("Ada", "Pip")


def OnLoad():
    init.resume()
    engine.SetReverb([1], [40], [1800])


def Click_locked():
    # Ada says so, and goes half way down again, out of the door's way.
    engine.KillTimer("locked")
    init.say("ada_t1")
    engine.GotoPortal("half")
    engine.Block(0)


def Click_towerdoor(x, y):
    init.walk(100, 520)
    engine.LoadLevel("harbour", "headland")


def Click_lampdoor(x, y):
    opening = init.held == "key" or init.events.has_key("unlocked")
    # Up the stair with Ada, the view closing in on the landing and the door; nobody clicks meanwhile
    # (the view would not be where the pointer is).
    engine.Block(1)
    engine.SetCamera(320, 0, 480, 150)
    engine.GotoPortal("landing")
    if not opening:
        init.events["tried"] = 1
        # From now on the door lights up under a tool: it wants the right one.
        engine.ChangeCursor("lampdoor", init.USE)
        # The view goes back first: the subtitles show on the screen, which the close view leaves out.
        engine.SetCamera(0, 0, 800, 100)
        engine.SetTimer("locked", 100)
        return
    if not init.events.has_key("unlocked"):
        init.events["unlocked"] = 1
        init.use("key")
        init.effect("efunlock")
    engine.AStartW(1, "lampdoor", 3)
    # The lamp room's hatch is a ladder: Pip stays on the stair.
    engine.Unlink("Pip")
    engine.Block(0)
    engine.LoadLevel("lamproom", "hatch")
