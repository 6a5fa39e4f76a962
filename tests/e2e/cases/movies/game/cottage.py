import engine

def Init():
    engine.LoadBack("BACK\\cottage.TIF")

def Start():
    pass

def Click_Keypress(char, key):
    if key == 109:
        # m: a movie that plays to its end; the script goes on after it, its engine calls answered.
        engine.StartAvi("clip.avi", "e2e\\clip.wav")
        engine.GetOption(0)
    elif key == 119:
        # w: a movie of another size, which the player skips with a click.
        engine.StartAvi("wide.avi", "e2e\\wide.wav")
        engine.GetOption(1)
    elif key == 114:
        # r: movies that cannot be played return at once and leave the input free.
        engine.StartAvi("talkie.avi", "e2e\\clip.wav")
        engine.StartAvi("missing.avi", "e2e\\clip.wav")
        engine.GetOption(2)
