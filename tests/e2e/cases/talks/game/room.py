import engine

# Ada's talk. The first list only sends the talk on: its first entry is inactive, its second calls
# Jump, which answers [INTRO, 0]. INTRO passes over an entry with no line and no head, waits while
# the head plays once by itself (Mark 7 follows), speaks a line with its subtitle while the head's
# mouth follows the line's lip-sync track (Mark 8 follows), then offers a choice of two lines (the
# inactive one in between is not offered). Each branch marks itself with Test before it speaks.
WHERE = [[1, "$Mark", 1], [1, "speech\\where.wav", "ada"]]
BYE = [[1, "$Mark", 2], [1, "speech\\bye.wav", "ada"]]
NEVER = [[1, "$Mark", 3]]
INTRO = [[1, "", ""], [1, "", "ada"], [1, "$Mark", 7], [1, "speech\\hello.wav", "ada"], [1, "$Mark", 8],
         [1, "c_where", WHERE], [0, "c_never", NEVER], [1, "c_bye", BYE],
         [1, "$Mark", 4]]
TALK = [[0, "speech\\never.wav", "ada"], [1, "$Jump", INTRO], [1, "$Mark", 5]]
# A second talk, which the end call of the first waits for with input blocked; its choice is picked
# by a click on the first line.
SECOND = [[1, "speech\\bye.wav", "ada"], [1, "c_again", [[1, "$Mark", 30]]],
          [1, "c_done", [[1, "$Mark", 31]]]]
# A long line that AStop cuts short.
THIRD = [[1, "speech\\long.wav", "ada"]]

def Init():
    engine.LoadBack("BACK\\room.TIF")
    engine.AddCursor("arrow", "ui\\cursor.MULT", 8)
    engine.AddVisible("adahead", 0, 4, 1)
    engine.AddAnim("ada", "heads\\ada.MULT", 12)
    engine.AddAnim("talk", "", 0, TALK)
    engine.AddAnim("second", "", 0, SECOND)
    engine.AddAnim("third", "", 0, THIRD)

def Start():
    # Without an input block: the choice still takes the player's click.
    engine.AStart(1, "talk", 0, "TalkDone")

def Jump(own, target):
    engine.Test(len(own))
    return [target, 0]

def Mark(own, target):
    engine.Test(target)

def Click_TalkDone(x, y):
    engine.AStartW("second")
    engine.Test(20)

def Click_Keypress(char, key):
    if key == 115:
        engine.AStart(1, "third", 0)
    elif key == 120:
        engine.AStop("third")
