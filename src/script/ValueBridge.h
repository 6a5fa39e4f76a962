#pragma once

#include "script/PythonFwd.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The tagged binary encoding of script values that saved games hold: a 32-bit little-endian tag,
// then the payload.
//   0 integer     32-bit signed value (ints and their subtypes, so also bools)
//   1 float       32-bit IEEE single (the double is narrowed when written, widened when read)
//   2 string      32-bit length counting the NUL, then the bytes and the NUL (str as latin-1, bytes)
//   3 list        32-bit count, then that many values
//   4 dictionary  32-bit count, then that many key and value pairs
//   5 end mark    ends a module's variables in the script-state block
// Every function here needs the interpreter lock.
enum class ValueTag : uint32_t { Integer = 0, Float = 1, String = 2, List = 3, Dictionary = 4, EndMark = 5 };

// Values nested deeper than this have no record (and are refused when read), so that a list that
// holds itself or a hostile file cannot exhaust the stack.
inline constexpr int kMaxValueDepth = 200;

// Writes one value record. Returns false, with nothing written, for a value that has no record:
// None, tuples, ints outside the signed 32-bit range, strs that latin-1 cannot hold, modules,
// instances. Inside a list or dictionary such items (and dictionary pairs with such a key or value)
// are left out and the count says how many were written. Also false when the file refuses bytes.
bool WriteScriptValue(PyObject* value, std::FILE* file);

enum class ValueRead { Value, EndMark, Invalid };

// Reads one value record: a new reference, or null for the end mark (status EndMark) and for a
// tag above 5, a truncated file or a malformed value (status Invalid). Strings come back as str
// decoded from latin-1, whole, however long.
PyObject* ReadScriptValue(std::FILE* file, ValueRead* status = nullptr);

// Which modules the script-state block holds, and which modules a reload resets. The two rules
// differ on purpose: a module whose name contains "level" after other characters is saved, but
// only names that begin with "level" are reloaded.
bool IsSavedModuleName(std::string_view name);
bool IsReloadedModuleName(std::string_view name);

// Writes the script-state block for the modules of `modules` (a dictionary of names to modules, in
// its order): for each saved module its name, then each saved variable as value record and name,
// then the end mark; a 32-bit 0 ends the block. A variable is saved when its name has at least two
// characters, neither of the first two is an underscore, its value is not callable and has a record.
bool SaveModuleState(PyObject* modules, std::FILE* file);

// A script-state block read back but not yet stored anywhere: each module's name with its variables'
// names and values (owned references). Reading it touches no module, so a saved game can be checked
// completely before the running game changes. Destroying it takes the interpreter lock for itself.
class SavedScriptState {
public:
    struct Variable {
        std::string name;
        PyObject* value = nullptr; // owned
    };
    struct Module {
        std::string name;
        std::vector<Variable> variables;
    };

    SavedScriptState() = default;
    ~SavedScriptState();
    SavedScriptState(SavedScriptState&& other) noexcept : m_modules(std::move(other.m_modules)) {}
    SavedScriptState& operator=(SavedScriptState&& other) noexcept;
    SavedScriptState(const SavedScriptState&) = delete;
    SavedScriptState& operator=(const SavedScriptState&) = delete;

    const std::vector<Module>& modules() const { return m_modules; }
    std::vector<Module>& modules() { return m_modules; }
    // Drops every value (needs the interpreter lock).
    void clear();

private:
    std::vector<Module> m_modules;
};

// Reads a script-state block into `state` without importing or changing any module. Returns false
// when the block is truncated or malformed (`state` is then empty).
bool ReadModuleState(std::FILE* file, SavedScriptState& state);

// Stores the variables of a block that was read: each module named in it is imported and its
// variables set in its dictionary. Only the game's own modules are imported: names that the save
// would write ("init", or with "level" in them) whose file the game's module finder finds in the game
// folder. The variables of any other module, and of one that cannot be imported, are dropped.
void RestoreModuleState(const SavedScriptState& state);

// ReadModuleState, then RestoreModuleState: a truncated or malformed block changes nothing and gives
// false.
bool LoadModuleState(std::FILE* file);

} // namespace qm
