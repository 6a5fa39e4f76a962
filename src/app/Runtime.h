#pragma once

#include "platform/FrameClock.h"

#include <cstdint>

namespace qm {

class Display;
class ResourceManager;
class SubtitleTable;
class SoundSystem;
class ScriptHost;
class Game;
class MusicPlayer;
class VideoPlayer;
class Screen;

// Process-wide values, set once by start-up.
extern bool MmxAvailable;        // the processor has MMX; picks the frame-shrinking path
extern int32_t HardwareSurfaces; // 1 when the screen was asked for in video memory ("HWAccel")
extern int32_t ScreenLayoutCode; // red shift + green shift of the screen: 16 (5-6-5) or 15 (5-5-5)

// Process-wide objects. Start-up creates each once, in the order below, and never replaces it; none
// is destroyed before the process ends. Each may use the ones above it. Null until created (and
// SubtitleTable stays null when the game has no subtitles).
extern Screen* g_screen;
extern Display* g_display;
extern ResourceManager* g_resources;
extern SubtitleTable* g_subtitles;
extern SoundSystem* g_sound;
extern ScriptHost* g_scripts;
extern Game* g_game;
extern MusicPlayer* g_music;
extern VideoPlayer* g_video;

} // namespace qm
