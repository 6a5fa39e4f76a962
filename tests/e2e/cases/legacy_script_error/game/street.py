import engine

def Init():
    pass

def Start():
    tide = 0
    for hour in range(3):
        tide = tide + hour / 2
    if tide <> 3:
        raise ValueError, "the tide is out"
