#pragma once

namespace qm {

// What the game asks of the scripts' timers: their step once a frame (after the level's animations,
// before a level request) and their clearing at a new game. The timers implement this; while the game
// has none, no timer exists. Main thread only.
class ScriptTimers {
public:
    virtual ~ScriptTimers() = default;
    virtual void step() = 0;
    virtual void clear() = 0;
};

} // namespace qm
