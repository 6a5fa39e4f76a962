import engine

def Init():
    # No background: the pictures are the pointer and the inventory alone. The zone asks for the lens.
    engine.AddActive("window", 500, 100, 700, 300, 1, 10, 1)

def Start():
    pass

def Enter_window():
    engine.Test(1)

def Leave_window():
    engine.Test(0)

def Click_Keypress(char, key):
    # "o" takes the oil can as the pointer, "p" puts it back.
    if key == 111:
        engine.SetCursor("oilcan")
    elif key == 112:
        engine.SetCursor("")
