# Timers at a fixed step of 20 ms. The requests made at start-up are applied by frame 1's timer step
# (20 ms), so a timer of n hundredths is first due at 20 + 10 n ms and fires in the first frame after.
import engine
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))

fired = {}

def count(name):
    fired[name] = fired.get(name, 0) + 1
    return fired[name]

def Init():
    pass

def Start():
    engine.SetTimer("tick", 50)    # due at 520: fires at 540, then at 1060
    engine.SetTimer("b", 10)       # due with "a": "a" fires first, by name
    engine.SetTimer("a", 10)
    engine.SetTimer("killer", 15)  # due with "victim", which comes later by name
    engine.SetTimer("victim", 15)
    try:
        engine.SetTimer("x" * 250, 1)
    except ValueError:
        engine.Test(250)           # a name that "Click_" + name cannot hold

def Click_a():
    if count("a") == 2:
        engine.KillTimer("a")      # a timer that kills itself fires no more

def Click_b():
    pass

def Click_killer():
    # "victim" is due in this frame too, but a request for it was made in this walk: it waits, and
    # the next frame removes it.
    engine.KillTimer("victim")
    engine.KillTimer("killer")

def Click_victim():
    engine.Test(666)

def Click_tick():
    pass

def Click_fresh():
    engine.Test(777)

def Click_Keypress(char, key):
    # Set in the same frame as the clear, and cleared with the rest.
    engine.SetTimer("fresh", 1)
    engine.SetTimer("", 0)
