#pragma once

#include "script/PythonFwd.h"

namespace qm {

// The init function of the built-in module `_quillmark`, the runtime's services for its own Python
// code: `log(text)` writes a line when the player asked for --verbose, `verbose()` tells whether he
// did, and `embedded_sources` maps each embedded module's name to (is_package, path, source bytes).
PyObject* CreateHostModule();

} // namespace qm
