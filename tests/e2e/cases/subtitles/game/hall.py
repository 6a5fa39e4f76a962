import engine

def Start():
    # Half a second of speech; its subtitle shows in the "Titres" panel while it plays.
    engine.PlaySound("speech\\hello.wav", 200)

def Click_Keypress(char, key):
    if key == 115:
        engine.SetOption(5, 0)
        engine.PlaySound("speech\\hello.wav", 200)
