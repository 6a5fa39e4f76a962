/*
 * Declares the body of each engine function. A body takes the EngineCall built for one script call
 * and returns its result, or null to fail. The module table pairs each name with its format and
 * count rule, and it runs a body only after the arguments parse, so a body reads converted values
 * by index without checking their types.
 */
#pragma once

#include "script/PythonFwd.h"

namespace qm {

// A forward declaration is enough, since the bodies take the call only by reference.
class EngineCall;

// The bodies of the engine functions, run after the common steps (EngineModule.h). Each group lives
// in its own file: the objects, animations and the level in EngineObjects.cpp, the heroes in
// EngineHeroes.cpp, sound, movies, game state, options and timers in EngineGame.cpp.
namespace engine {

// Objects, animations and the level (EngineObjects.cpp).
PyObject* LoadLevel(EngineCall& call);
PyObject* LoadBack(EngineCall& call);
PyObject* LoadMask(EngineCall& call);
PyObject* AddVisible(EngineCall& call);
PyObject* AddActive(EngineCall& call);
PyObject* AddPassive(EngineCall& call);
PyObject* AddAnim(EngineCall& call);
PyObject* AddPortal(EngineCall& call);
PyObject* AddStable(EngineCall& call);
PyObject* AddCursor(EngineCall& call);
PyObject* AddToolbar(EngineCall& call);
PyObject* AddTool(EngineCall& call);
PyObject* Show(EngineCall& call);
PyObject* Hide(EngineCall& call);
PyObject* Clear(EngineCall& call);
PyObject* AStart(EngineCall& call);
PyObject* AStartW(EngineCall& call);
PyObject* AStop(EngineCall& call);
PyObject* AnimPause(EngineCall& call);
PyObject* SetAnimFPS(EngineCall& call);
PyObject* SetMult(EngineCall& call);
PyObject* ChangeZ(EngineCall& call);
PyObject* Connect(EngineCall& call);
PyObject* GetList(EngineCall& call);
PyObject* GetColNum(EngineCall& call);
PyObject* ObjZ(EngineCall& call);
PyObject* SetStable(EngineCall& call);
PyObject* DirectSetxy(EngineCall& call);
PyObject* SetToolbar(EngineCall& call);
PyObject* Addtol(EngineCall& call);
PyObject* Remtol(EngineCall& call);
PyObject* GetTool(EngineCall& call);
PyObject* GetToolBound(EngineCall& call);
PyObject* IncTool(EngineCall& call);
PyObject* SetCursor(EngineCall& call);
PyObject* SetCursorPos(EngineCall& call);
PyObject* ChangeCursor(EngineCall& call);
PyObject* SetFocus(EngineCall& call);
PyObject* BShift(EngineCall& call);
PyObject* GetShift(EngineCall& call);
PyObject* SetCamera(EngineCall& call);
PyObject* AnimGamma(EngineCall& call);
PyObject* Test(EngineCall& call);

// Heroes (EngineHeroes.cpp).
PyObject* AddHero(EngineCall& call);
// Takes the same eleven leading arguments as AddHero (name, folder, radius and eight frame rates)
// but no cue list.
PyObject* ReloadBase(EngineCall& call);
// Walks, then waits; it is the only table entry whose cancel rule aborts the script while the game
// drains it.
PyObject* Goto(EngineCall& call);
// Makes the same walk request as Goto but returns at once, and it is not counted.
PyObject* Goto1(EngineCall& call);
PyObject* GotoPortal(EngineCall& call);
PyObject* Setxy(EngineCall& call);
PyObject* StopHero(EngineCall& call);
PyObject* SetRadius(EngineCall& call);
PyObject* Primary(EngineCall& call);
PyObject* Link(EngineCall& call);
PyObject* Unlink(EngineCall& call);
PyObject* SetLink(EngineCall& call);
PyObject* GetHeroes(EngineCall& call);
PyObject* SetSurfaces(EngineCall& call);
PyObject* SetSurface(EngineCall& call);

// Sound, movies, game state, options and timers (EngineGame.cpp).
PyObject* PlaySound(EngineCall& call);
PyObject* StartMusic(EngineCall& call);
PyObject* SetReverb(EngineCall& call);
PyObject* StartAvi(EngineCall& call);
PyObject* Block(EngineCall& call);
// Exit, NewGame and CallMenu have no format, so they accept any arguments; each only stores a
// level request for the next frame.
PyObject* Exit(EngineCall& call);
PyObject* NewGame(EngineCall& call);
PyObject* CallMenu(EngineCall& call);
PyObject* RetGame(EngineCall& call);
PyObject* Save(EngineCall& call);
PyObject* Load(EngineCall& call);
PyObject* GetState(EngineCall& call);
PyObject* SetWParam(EngineCall& call);
PyObject* GetOption(EngineCall& call);
PyObject* SetOption(EngineCall& call);
PyObject* SetTimer(EngineCall& call);
// Not counted, like SetTimer.
PyObject* KillTimer(EngineCall& call);
PyObject* IsFileExist(EngineCall& call);
PyObject* DoScreenshot(EngineCall& call);

} // namespace engine
} // namespace qm
