# The lamp room at the top of the tower: the great lens on its pedestal, glazing all round, and far out
# in the bay the fishing boat, waiting for the light. Night falls as Ada comes up; the spare lamp, the
# oil and a match light the lamp again, and the boat comes home.
import engine
import init

LAST_WORDS = [[1, "sound\\speech\\ada_l2.WAV", "adahead"],
              [1, "sound\\speech\\pip_l1.WAV", "piphead"]]

NIGHT = 0.35


def Init():
    engine.LoadBack("BACK\\lamproom.TIF")
    init.pocket(800)
    engine.LoadMask("MASK\\lamproom.TIF")
    engine.SetFocus(15, 0.1, 1.333333)
    engine.AddPortal("hatch", 240, 530)
    engine.AddPortal("lamp", 400, 500)
    engine.AddPortal("window", 640, 480)
    engine.AddVisible("beacon", init.USE, 20, 1)
    engine.AddAnim("beacon", "lamproom\\beacon.MULT", 6)
    engine.AddVisible("homeboat", 0, 40, 1)
    engine.AddAnim("homeboat", "lamproom\\homeboat.MULT", 6)
    init.heads()
    engine.AddActive("hatch", 60, 500, 200, 556, init.EXIT, 30, 1)
    # The lens stands cold, and the boat waits far out in the bay.
    engine.AStart(1, "beacon", 0, "", 1)
    engine.AStart(1, "homeboat", 0, "", 1)


def Start():
    init.arrive("lamproom", 1)
    engine.BShift(0)
    engine.StartMusic("sound\\music\\tower.WAV")
    if not init.events.has_key("lit"):
        # Night falls as Ada comes up (the first time slowly, while she looks round).
        if init.events.has_key("night"):
            engine.AnimGamma(NIGHT, 50)
        else:
            init.events["night"] = 1
            engine.AnimGamma(NIGHT, 150)


def OnLoad():
    init.resume()
    # The menu shows in full light; the room is as dark as the lamp leaves it.
    if init.events.has_key("lit"):
        engine.AnimGamma(1.0, 0)
    else:
        engine.AnimGamma(NIGHT, 0)


def Click_hatch(x, y):
    if init.events.has_key("lit"):
        return
    init.walk(240, 530)
    engine.LoadLevel("lighthouse", "landing")


def Click_beacon(x, y):
    tool = init.held
    if tool not in ("sparelamp", "oilcan", "matches") or init.events.has_key("lit"):
        return
    if tool == "matches" and not (init.events.has_key("lamp") and init.events.has_key("oil")):
        # A match is no use before the lamp is in and filled.
        return
    init.walk(400, 500)
    init.use(tool)
    if tool == "sparelamp":
        # The spare lamp goes into the burner: Ada's hands are free again.
        init.events["lamp"] = 1
        engine.ReloadBase("Ada", "ada", 20, 15, 15, 15, 15, 15, 15, 15, 15)
    elif tool == "oilcan":
        init.events["oil"] = 1
    else:
        light()


def light():
    init.events["lit"] = 1
    engine.Block(1)
    # The burner catches, slowly, then the lens starts to turn and gathers speed.
    init.effect("eflamp")
    engine.SetAnimFPS("beacon", 4)
    engine.AStartW(2, "beacon", 4)
    engine.SetMult("beacon", "lamproom\\beam.MULT")
    engine.AStart(1, "beacon", 1)
    engine.SetTimer("spinup", 50)
    engine.AnimGamma(1.0, 150)
    init.say("ada_l1")
    # Pip has heard it and comes bounding up the ladder.
    if not engine.GetHeroes("Pip"):
        engine.SetLink("Pip", "lamproom")
        engine.Setxy("Pip", 240, 530)
        engine.Link("Ada", "Pip")
    # The boat out in the bay sees the light and turns for home; Ada watches from the window.
    engine.AStart(1, "homeboat", 0, "BoatHome")
    engine.GotoPortal("window")
    engine.Block(0)


def Click_spinup():
    # Half a second at a time the lens turns faster, up to ten frames a second.
    speed = init.events.get("speed", 4) + 2
    init.events["speed"] = speed
    engine.SetAnimFPS("beacon", speed)
    if speed >= 10:
        engine.KillTimer("spinup")


def Click_BoatHome(x, y):
    engine.Block(1)
    engine.Connect("Talk", LAST_WORDS)
    init.talk("Talk")
    # The end: the picture fades out, and the game begins again at the title.
    engine.AnimGamma(0.0, 200)
    engine.SetTimer("ending", 250)


def Click_ending():
    engine.KillTimer("ending")
    engine.Block(0)
    engine.NewGame()
