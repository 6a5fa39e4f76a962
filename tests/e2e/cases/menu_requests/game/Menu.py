import engine

def Init():
    engine.Test(100)
    # The menu has the talk object "Talk" but no talking head "Talks".
    engine.AStop("Talk")
    engine.AStop("Talks")
    engine.AddActive("back", 100, 100, 200, 200, 0, 10, 1)
    engine.AddActive("away", 300, 100, 400, 200, 0, 10, 1)
    engine.AddActive("quit", 500, 100, 600, 200, 0, 10, 1)

def Start():
    engine.Test(101)
    # Made while the menu opens: dropped.
    engine.LoadLevel("yard", "")

def Click_back(x, y):
    engine.RetGame()

def Click_away(x, y):
    engine.RetGame("yard", "")

def Click_quit(x, y):
    engine.Exit(1, 2)
