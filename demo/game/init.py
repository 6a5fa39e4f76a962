# The Keeper's Lamp -- the title, and what every level shares: the error report, the heroes, the
# cursors and the inventory, the story so far, and the answers to clicks that a level leaves alone.
#
# A saved game keeps the variables of this module (and of no level's module), so the whole story
# lives here: what Ada has found and what has happened.
import engine
import string
import traceback

ESCAPE = 27
TAB = 9
RETURN = 13
SPACE = 32
PAGEUP = 280
PAGEDOWN = 281

# Cursor kinds: the cursors in the order Init adds them. USE, above 4, also lights up a tool in hand.
ARROW = 0
LOOK = 1
TAKE = 2
TALK = 3
EXIT = 4
USE = 5

# Where the game is: "title", or the level whose Start ran last.
place = "title"
# What Ada carries and what has happened, by name (1 for yes).
found = {}
events = {}
# The tool the pointer holds ("" for none).
held = ""
# Whether the pointer is on the inventory strip.
pointing = 0


def Handle_Error(tb):
    # A script error ends the game; its report shows where it happened, innermost call last.
    return string.join(traceback.format_tb(tb), "")


def Init():
    engine.SetWParam("The Keeper's Lamp", "keeper.bmp")
    engine.LoadBack("BACK\\title.TIF")
    # The whole title is one button.
    engine.AddActive("title", 0, 0, 800, 600, ARROW, 50, 1)
    # The arrow first: it is the standard cursor; the others follow the kinds above.
    engine.AddCursor("arrow", "ui\\cursor.MULT", 8)
    engine.AddCursor("look", "ui\\look.MULT", 8)
    engine.AddCursor("take", "ui\\take.MULT", 8)
    engine.AddCursor("talk", "ui\\talk.MULT", 8)
    engine.AddCursor("exit", "ui\\exit.MULT", 8)
    engine.AddCursor("use", "ui\\use.MULT", 8)
    engine.AddToolbar("inventory", 8, 1, 64, 64, 24, 8, "ui\\toolbar.MULT", 1)
    engine.AddTool("oilcan", "ui\\oilcan.MULT", 6)
    engine.AddTool("key", "ui\\key.MULT", 6)
    engine.AddTool("sparelamp", "ui\\sparelamp.MULT", 6)
    engine.AddTool("matches", "ui\\matches.MULT", 6)
    engine.SetToolbar("inventory")
    # The talk's choices rise from the bottom left over the inventory strip: they go in front of it.
    engine.ObjZ("Dialog", 2)
    # Surface 0 the harbour's cobbles, 1 the wooden floors; in each, Ada's two heels and Pip's paws.
    engine.SetSurfaces([["sound\\steps\\cobble_a.WAV", "sound\\steps\\cobble_b.WAV",
                         "sound\\steps\\cobble_paw.WAV"],
                        ["sound\\steps\\wood_a.WAV", "sound\\steps\\wood_b.WAV",
                         "sound\\steps\\wood_paw.WAV"]])
    engine.AddHero("Ada", "ada", 20, 15, 15, 15, 15, 15, 15, 15, 15, [[1, 0, 6, 1]] * 8)
    engine.AddHero("Pip", "pip", 24, 20, 20, 20, 20, 20, 20, 20, 20, [[1, 2]] * 8)
    engine.Primary("Ada")
    engine.Link("Ada", "Pip")


def Start():
    global place
    place = "title"
    # A game that ended in the dark begins in full light.
    engine.AnimGamma(1.0, 0)
    engine.BShift(0)
    engine.Hide("inventory")
    engine.StartMusic("sound\\music\\harbour.WAV")


def OnLoad():
    # Back on the title from the menu.
    resume()


def Click_title(x, y):
    # The intro movie tells how the lamp went out; a new game after the ending has seen it this run.
    if not engine.GetState():
        engine.StartAvi("intro.avi", "sound\\intro.WAV")
    engine.LoadLevel("harbour", "start")


# --- Arriving in a level, and coming back to it from the menu ---------------------------------------

def arrive(level, surface):
    # Every level's Start: what the level before may have left behind goes.
    global place
    place = level
    engine.SetSurface(surface)
    engine.KillTimer("gull")
    engine.SetCamera(0, 0, 800, 0)
    engine.AnimGamma(1.0, 0)
    engine.SetReverb([0])
    engine.ChangeCursor("Ada", ARROW)
    engine.ChangeCursor("Pip", ARROW)
    resume()


def resume():
    # The menu's knobs and tick are screen objects: they would stay over the game. A game loaded
    # from the menu comes back with them shown.
    global pointing
    for name in ("knob0", "knob1", "knob2", "knob4", "ticked"):
        engine.Hide(name)
    engine.Hide("inventory")
    pointing = 0
    hold("")


def heads():
    # The talking heads of a one-screen level, in its top right corner. Both portraits show from the
    # start of a talk, their mouths shut until they speak.
    engine.AddVisible("adahead", 0, 4, 0)
    engine.AddAnim("adahead", "ada\\head.MULT", 12)
    engine.AddVisible("piphead", 0, 4, 0)
    engine.AddAnim("piphead", "pip\\head.MULT", 12)
    engine.AStart(1, "adahead", 0, "", 1)
    engine.AStart(1, "piphead", 0, "", 1)


def talk(name):
    # A talk with the heads shown; the script goes on when it is over.
    engine.Show("adahead")
    engine.Show("piphead")
    engine.AStartW(1, name)
    engine.Hide("adahead")
    engine.Hide("piphead")


def say(line):
    # A spoken line, at the player's sounds volume; its subtitle shows while it plays.
    engine.PlaySound("sound\\speech\\" + line + ".WAV", engine.GetOption(0))


def effect(name):
    engine.PlaySound("sound\\" + name + ".WAV", engine.GetOption(1))


def walk(x, y):
    # Ada walks with Pip behind her; the script goes on when she arrives.
    engine.Goto("", x, y, 0)


# --- The inventory ----------------------------------------------------------------------------------
# The strip would hide the heroes' feet on the near side of every level: it shows while the pointer is
# at the bottom of the screen or on the strip, and for a moment when something new goes into it.

def pocket(width):
    # Every level's Init: the bottom edge of the screen, as wide as the level.
    engine.AddActive("pocket", 0, 584, width, 600, ARROW, 1, 1)


def Enter_pocket():
    engine.Show("inventory")


def Leave_pocket():
    # The strip, shown now, takes the pointer; if it went elsewhere the strip goes too.
    engine.SetTimer("stow", 50)


def Enter_inventory():
    global pointing
    pointing = 1


def Leave_inventory():
    global pointing
    pointing = 0
    engine.Hide("inventory")


def Click_stow():
    engine.KillTimer("stow")
    if not pointing:
        engine.Hide("inventory")


def hold(tool):
    global held
    held = tool
    engine.SetCursor(tool)


def take(tool):
    found[tool] = 1
    engine.Addtol(tool)
    # The player sees it arrive.
    engine.Show("inventory")
    engine.SetTimer("stow", 200)


def use(tool):
    # The tool is used up: out of the inventory and out of the hand.
    engine.Remtol(tool)
    hold("")


def Click_inventory(x, y):
    # A tool goes into the hand; the one in hand goes back.
    tool = engine.GetTool(x, y)
    if tool == held:
        tool = ""
    hold(tool)


# --- Answers to what a level does not answer itself -------------------------------------------------

def Click_Keypress(char, key):
    if key == ESCAPE:
        # The menu's save slots show the game as it was when the menu opened.
        hold("")
        engine.DoScreenshot("")
        engine.CallMenu()
    elif key == PAGEDOWN:
        # The strip shows eight tools; more scroll in from the right.
        if engine.GetToolBound(1):
            engine.IncTool(1)
    elif key == PAGEUP:
        engine.IncTool(-1)
    elif place == "title" and key in (RETURN, SPACE):
        Click_title(0, 0)


def Unhandled(name):
    # A tool that does not fit goes back into the inventory.
    hold("")


def GotoHeroes(name, x, y):
    engine.Goto(name, x, y)


def Unclick(x, y):
    # The right button empties the hand.
    hold("")
