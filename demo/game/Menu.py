# The menu board. It opens over the game with Escape and goes back with Escape or "Return".
import engine

ESCAPE = 27

# The three save slots: the file, and the top-left corner of its thumbnail on the board. The Save and
# Load buttons lie under each thumbnail.
SLOTS = [("slot1.sav", 60, 120), ("slot2.sav", 300, 120), ("slot3.sav", 540, 120)]


def Init():
    engine.LoadBack("BACK\\menu.TIF")
    engine.AddActive("return", 520, 424, 740, 468, 1, 10, 1)
    engine.AddActive("quit", 520, 488, 740, 532, 1, 10, 1)
    engine.AddActive("subtitles", 188, 526, 210, 548, 1, 10, 1)
    for i in range(len(SLOTS)):
        name, x, y = SLOTS[i]
        engine.AddActive("save%d" % (i + 1), x, 286, x + 95, 318, 1, 10, 1)
        engine.AddActive("load%d" % (i + 1), x + 105, 286, x + 200, 318, 1, 10, 1)


def showSlot(i):
    name, x, y = SLOTS[i]
    # The first 120000 bytes of a saved game are its thumbnail.
    if engine.IsFileExist(name):
        engine.DoScreenshot(name, x, y)


def save(i):
    # The game is saved as it stands under the board, with its inventory showing; the thumbnail is the
    # picture taken as the menu opened.
    engine.Show("inventory")
    engine.Save(SLOTS[i][0])
    engine.Hide("inventory")
    showSlot(i)


def load(i):
    if engine.IsFileExist(SLOTS[i][0]):
        engine.Load(SLOTS[i][0])


def Start():
    engine.BShift(0)
    # The inventory strip would lie over the board's lower buttons.
    engine.Hide("inventory")
    for i in range(len(SLOTS)):
        showSlot(i)


def back():
    engine.Show("inventory")
    engine.RetGame()


def Click_return(x, y):
    back()


def Click_quit(x, y):
    engine.Exit()


def Click_save1(x, y):
    save(0)


def Click_save2(x, y):
    save(1)


def Click_save3(x, y):
    save(2)


def Click_load1(x, y):
    load(0)


def Click_load2(x, y):
    load(1)


def Click_load3(x, y):
    load(2)


def Click_subtitles(x, y):
    # The options file keeps the switch for the next game.
    engine.SetOption(5, 1 - engine.GetOption(5))


def Click_Keypress(char, key):
    if key == ESCAPE:
        back()
