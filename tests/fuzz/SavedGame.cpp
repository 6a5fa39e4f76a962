// Reads a byte stream as a whole saved game, as loading reads it before anything of the running game
// changes (parse only): nothing may crash, hang or exhaust memory, whatever the file holds. The display
// it is read for has the one screen object that every display has, the pointer (kind 2).
//
// The corpus is made of real saves: tests/app/SavedGameTest.cpp copies the games it saves into the
// folder named by QM_SAVE_SEEDS, so after a change of the format run from the repository's root:
//     QM_SAVE_SEEDS=tests/fuzz/corpus/SavedGame build/check/tests/qm_tests --gtest_filter='SavedGame*'
#include "app/SavedGame.h"

#include "app/Runtime.h"
#include "script/ScriptHost.h"
#include "support/FuzzScriptHost.h"
#include "world/ObjectKind.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::g_scripts = &qm::fuzz::FuzzScriptHost();
    if (size == 0)
        return 0; // fmemopen cannot open an empty buffer
    std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    const qm::ObjectKind displayKinds[] = {qm::ObjectKind::Stable};
    qm::SavedGame game;
    std::string error;
    const bool read = qm::ReadSavedGame(in, displayKinds, game, error);
    std::fclose(in);
    if (read == !error.empty())
        std::abort(); // a refusal always says why, and only a refusal does
    if (read && (game.levels.empty() || game.levels.size() > size_t(qm::SavedGame::kMaxLevels) ||
                 game.display.objects.size() != 1))
        std::abort();
    return 0;
}
