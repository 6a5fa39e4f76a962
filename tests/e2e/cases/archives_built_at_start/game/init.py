# The game's scripts begin with the module "init"; this one only answers script errors.
import traceback

def Handle_Error(tb):
    return "".join(traceback.format_tb(tb))
