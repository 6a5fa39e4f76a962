# The menu board: three save slots with a picture of the game each, the options, a new game, back to
# the game, and quit. It opens over the game with Escape and goes back with Escape or "Return".
import engine
import init

ESCAPE = 27

# The slots' files and the top left corners of their pictures; under each, Save and Load.
SLOTS = [["slot1.sav", 60, 120], ["slot2.sav", 300, 120], ["slot3.sav", 540, 120]]
# The sliders: the option each sets and its rail's line. The knob's middle runs from x 190 to 440.
SLIDERS = [["sounds", 0, 410], ["effects", 1, 442], ["music", 2, 474], ["speed", 4, 506]]
RAIL_LEFT = 190
RAIL_LENGTH = 250
# The walking speed, a percentage, runs from 50 to 250 along its rail: 100 on the second mark.
SPEED_LOW = 50
SPEED_RANGE = 200


def Init():
    engine.LoadBack("BACK\\menu.TIF")
    slot = 0
    for name, left, top in SLOTS:
        slot = slot + 1
        engine.AddActive("save%d" % slot, left, 286, left + 95, 318, init.ARROW, 10, 1)
        engine.AddActive("load%d" % slot, left + 105, 286, left + 200, 318, init.ARROW, 10, 1)
    engine.AddActive("newgame", 520, 360, 740, 404, init.ARROW, 10, 1)
    engine.AddActive("return", 520, 424, 740, 468, init.ARROW, 10, 1)
    engine.AddActive("quit", 520, 488, 740, 532, init.ARROW, 10, 1)
    engine.AddActive("subtitles", 188, 526, 210, 548, init.ARROW, 10, 1)
    for name, option, y in SLIDERS:
        engine.AddActive(name, RAIL_LEFT - 10, y - 12, RAIL_LEFT + RAIL_LENGTH + 10, y + 12, init.ARROW, 10, 1)
        # The knobs and the tick are screen objects: they stay put whatever the scroll.
        engine.AddStable(knob(option), 0, 3, 1)
        engine.SetStable(knob(option), "ui\\knob.MULT", 1, 0)
    engine.AddStable("ticked", 0, 3, 1)
    engine.SetStable("ticked", "ui\\tick.MULT", 2, 0)
    engine.DirectSetxy("ticked", 199, 537)


def Start():
    engine.BShift(0)
    # The board is seen plainly, whatever the level under it did with the view.
    engine.SetCamera(0, 0, 800, 0)
    engine.AnimGamma(1.0, 0)
    # The inventory strip would lie over the board's lower buttons.
    engine.Hide("inventory")
    for name, option, y in SLIDERS:
        engine.Show(knob(option))
        place_knob(option, y)
    tick()
    slot = 0
    for name, left, top in SLOTS:
        slot = slot + 1
        if engine.IsFileExist(name):
            engine.DoScreenshot(name, left, top)
    # The pointer starts on "Return", the way back.
    engine.SetCursorPos(630, 446)


def knob(option):
    return "knob%d" % option


def knob_x(option):
    value = engine.GetOption(option)
    if option == 4:
        return RAIL_LEFT + (value - SPEED_LOW) * RAIL_LENGTH / SPEED_RANGE
    return RAIL_LEFT + value * RAIL_LENGTH / 255


def place_knob(option, y):
    engine.DirectSetxy(knob(option), max(RAIL_LEFT, min(RAIL_LEFT + RAIL_LENGTH, knob_x(option))), y)


def slide(option, y, x):
    along = max(0, min(RAIL_LENGTH, x - RAIL_LEFT))
    if option == 4:
        engine.SetOption(4, SPEED_LOW + along * SPEED_RANGE / RAIL_LENGTH)
    else:
        engine.SetOption(option, along * 255 / RAIL_LENGTH)
    place_knob(option, y)


def tick():
    if engine.GetOption(5):
        engine.Show("ticked")
    else:
        engine.Hide("ticked")


def Click_sounds(x, y):
    slide(0, 410, x)


def Click_effects(x, y):
    slide(1, 442, x)


def Click_music(x, y):
    slide(2, 474, x)


def Click_speed(x, y):
    slide(4, 506, x)


def Click_subtitles(x, y):
    # The options file keeps the switch for the next game.
    engine.SetOption(5, 1 - engine.GetOption(5))
    tick()


def save(slot):
    name, left, top = SLOTS[slot - 1]
    # The title is no game to save.
    if init.place == "title":
        return
    engine.Save(name)
    engine.DoScreenshot(name, left, top)
    # Neither Save nor DoScreenshot counts as an answer to the click: Test says it was one.
    engine.Test(slot)


def load(slot):
    name = SLOTS[slot - 1][0]
    if engine.IsFileExist(name):
        engine.Load(name)


def Click_save1(x, y):
    save(1)


def Click_save2(x, y):
    save(2)


def Click_save3(x, y):
    save(3)


def Click_load1(x, y):
    load(1)


def Click_load2(x, y):
    load(2)


def Click_load3(x, y):
    load(3)


def Click_newgame(x, y):
    engine.NewGame()
    engine.Test(0)


def back():
    # The level under the menu shows its inventory again and hides these knobs (its "OnLoad").
    engine.RetGame()


def Click_return(x, y):
    back()


def Click_quit(x, y):
    engine.Exit()


def Click_Keypress(char, key):
    if key == ESCAPE:
        back()
