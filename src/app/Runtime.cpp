/*
 * Definitions of the process-wide values and objects declared in Runtime.h; each starts false,
 * zero or null until start-up sets it.
 */
#include "app/Runtime.h"

namespace qm {

bool MmxAvailable = false;
int32_t HardwareSurfaces = 0;
int32_t ScreenLayoutCode = 0;

Screen* g_screen = nullptr;
Display* g_display = nullptr;
ResourceManager* g_resources = nullptr;
SubtitleTable* g_subtitles = nullptr;
SoundSystem* g_sound = nullptr;
ScriptHost* g_scripts = nullptr;
Game* g_game = nullptr;
MusicPlayer* g_music = nullptr;
VideoPlayer* g_video = nullptr;

} // namespace qm
