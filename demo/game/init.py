# The Keeper's Lamp -- what every level shares: the error report, the cursors and the inventory, and
# the answers to clicks that a level does not handle itself.
import engine
import string
import traceback

ESCAPE = 27

started = 0
# What the player has done and where the street's view stands. It lives here because a saved game keeps
# the variables of module init (and of modules named with "level"), not those of the places' modules.
bought = {}
streetView = 0


def Handle_Error(tb):
    # A script error ends the game; its report shows where it happened, innermost call last.
    return string.join(traceback.format_tb(tb), "")


def Init():
    engine.SetWParam("The Keeper's Lamp", "keeper.bmp")
    # The arrow first: it is the standard cursor, the lens the one of things worth a look.
    engine.AddCursor("arrow", "ui\\cursor.MULT", 8)
    engine.AddCursor("look", "ui\\look.MULT", 8)
    engine.AddToolbar("inventory", 8, 1, 64, 64, 24, 8, "ui\\toolbar.MULT", 1)
    engine.AddTool("oilcan", "ui\\oilcan.MULT", 6)
    engine.AddTool("key", "ui\\key.MULT", 6)
    engine.SetToolbar("inventory")
    engine.Show("inventory")


def Start():
    global started
    # Only the game's very first start goes to the street; "init" is not entered again.
    if not started:
        started = 1
        engine.LoadLevel("harbour", "start")


def Click_Keypress(char, key):
    if key == ESCAPE:
        # The picture of the game as the menu opens: the thumbnail of a game saved from the menu.
        engine.DoScreenshot("")
        engine.CallMenu()


def Unhandled(name):
    # Nothing to do with that here.
    pass


def GotoHeroes(name, x, y):
    # Nobody walks yet: Ada and Pip join the game later.
    pass


def Unclick(x, y):
    pass
