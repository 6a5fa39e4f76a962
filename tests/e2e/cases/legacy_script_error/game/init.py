# Written for the old interpreter: the legacy loader runs it.
import engine
import string
import traceback

def Handle_Error(tb):
    return "REPORT:" + string.join(traceback.format_tb(tb), "")

def Start():
    engine.LoadLevel("street", "")
