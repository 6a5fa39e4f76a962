# The menu board. It opens over the game with Escape and goes back with Escape or "Return".
import engine

ESCAPE = 27


def Init():
    engine.LoadBack("BACK\\menu.TIF")
    engine.AddActive("return", 520, 424, 740, 468, 1, 10, 1)
    engine.AddActive("quit", 520, 488, 740, 532, 1, 10, 1)
    engine.AddActive("subtitles", 188, 526, 210, 548, 1, 10, 1)


def Start():
    engine.BShift(0)
    # The inventory strip would lie over the board's lower buttons.
    engine.Hide("inventory")


def back():
    engine.Show("inventory")
    engine.RetGame()


def Click_return(x, y):
    back()


def Click_quit(x, y):
    engine.Exit()


def Click_subtitles(x, y):
    # The options file keeps the switch for the next game.
    engine.SetOption(5, 1 - engine.GetOption(5))


def Click_Keypress(char, key):
    if key == ESCAPE:
        back()
