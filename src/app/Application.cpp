#include "app/Application.h"

#include "app/Game.h"
#include "app/MainLoop.h"
#include "app/PollEvents.h"
#include "app/Runtime.h"
#include "app/SavedGames.h"
#include "app/TimerTable.h"
#include "media/Display.h"
#include "media/FfmpegVideoPlayer.h"
#include "media/MusicTrack.h"
#include "media/OpenAlSoundSystem.h"
#include "media/ResourceManager.h"
#include "media/SubtitleTable.h"
#include "platform/Cpu.h"
#include "platform/FatalError.h"
#include "platform/FramePacer.h"
#include "platform/GamePaths.h"
#include "platform/InstallLayout.h"
#include "platform/Log.h"
#include "platform/PlayerFiles.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Trace.h"
#include "platform/WallClock.h"
#include "script/ScriptHost.h"
#include "world/HeroList.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <SDL.h>
#include <SDL_ttf.h>
#include <tiffio.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

bool settingIs(const char* name, const char* expected) {
    char value[kInstallSettingCapacity];
    return ReadInstallSetting(name, value) == kSettingOk && EqualsNoCase(value, expected);
}

std::string absoluteFrom(const fs::path& base, const std::string& path) {
    return (fs::path(path).is_absolute() ? fs::path(path) : base / path).lexically_normal().string();
}

void closeTrace() {
    Trace().close();
}

// The player's options as the game holds them; their defaults before the game exists.
int32_t readOption(int32_t index) {
    return g_game ? g_game->GetOption(index) : Options().get(index);
}

} // namespace

int Application::run(const std::vector<std::string>& args) {
    int exitStatus = 0;
    if (!prepare(args, exitStatus))
        return exitStatus;
    startUp();

    MainLoop loop(FrameClock(m_options.fixedStepMs), m_options.frames);
    FramePacer pacer(*g_screen);
    MainLoop::Steps steps;
    steps.update = [this] { return update(); };
    steps.queueInput = [this](uint32_t frame) { m_input.queueFrame(frame); };
    steps.pollEvents = [this] { return PollEvents(m_translator, *g_game) != 0; };
    steps.endFrame = [this](uint32_t frame) { endFrame(frame); };
    steps.waitForNextFrame = [&] { return pacer.waitForNextFrame(steps.pollEvents); };
    uint32_t lastFrame = loop.run(steps);

    shutDown(lastFrame);
    return 0;
}

// Everything that must hold before start-up proper: the command line, the game folder, the files of
// the harness, the settings. Problems here are usage errors (status 2), not fatal errors.
bool Application::prepare(const std::vector<std::string>& args, int& exitStatus) {
    std::string error;
    if (!ParseCommandLine(args, m_options, error)) {
        std::fprintf(stderr, "quillmark: %s\n\n%s", error.c_str(), UsageText());
        exitStatus = 2;
        return false;
    }
    if (m_options.help || m_options.version) {
        std::fputs(m_options.help ? UsageText() : VersionText("quillmark").c_str(), stdout);
        exitStatus = 0;
        return false;
    }
    SetVerbose(m_options.verbose);
    // Under the fixed step, the wall clock reads a fixed time too, so runs repeat exactly.
    UseFixedWallClock(m_options.fixedStepMs.has_value());

    std::error_code ec;
    const fs::path startFolder = fs::current_path(ec);
    std::string gameDir = m_options.gameDir;
    if (gameDir.empty())
        gameDir = fs::exists(ResolveGamePath("quillmark.ini")) ? startFolder.string() : BundledGameFolder();
    if (!fs::is_directory(gameDir, ec)) {
        std::fprintf(stderr, "quillmark: no game folder at %s\n\n%s", gameDir.c_str(), UsageText());
        exitStatus = 2;
        return false;
    }

    // Files named on the command line are relative to the folder the program was started in.
    if (!m_options.inputFile.empty()) {
        if (!m_input.load(absoluteFrom(startFolder, m_options.inputFile), error)) {
            std::fprintf(stderr, "quillmark: %s\n", error.c_str());
            exitStatus = 2;
            return false;
        }
    }
    if (!m_options.traceFile.empty()) {
        std::string path = absoluteFrom(startFolder, m_options.traceFile);
        if (!Trace().open(path, error)) {
            std::fprintf(stderr, "quillmark: cannot write the trace file %s: %s\n", path.c_str(),
                         error.c_str());
            exitStatus = 2;
            return false;
        }
        SetFatalErrorCleanup(closeTrace);
    }
    for (auto& [frame, file] : m_options.screenshots)
        file = absoluteFrom(startFolder, file);
    m_screenshotWritten.assign(m_options.screenshots.size(), false);

    // The game folder becomes the current folder: the game's data names are relative to it.
    if (!ChangeWorkingFolder(gameDir)) {
        std::fprintf(stderr, "quillmark: cannot enter the game folder %s\n", gameDir.c_str());
        exitStatus = 2;
        return false;
    }
    LogVerbose("game folder %s", fs::current_path(ec).c_str());
    // Saved games and the options go to the player's own folder when the game folder is not writable.
    SetPlayerFolders(DefaultPlayerFolders(fs::current_path(ec)));
    if (!InstallSettings().loadFile(ResolveGamePath("quillmark.ini")))
        LogVerbose("no quillmark.ini in the game folder");
    for (const auto& [name, value] : m_options.settings)
        InstallSettings().set(name, value);

    if (m_options.headless) {
        // No window and no sound card: SDL's dummy video driver and OpenAL's loopback rendering.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    return true;
}

void Application::startUp() {
    char value[kInstallSettingCapacity];

    // 1. The game must be installed.
    if (ReadInstallSetting("Block4", value) != kSettingOk)
        FatalError(kNotInstalledText);

    // 2. The font engine; its result does not matter until a font is opened.
    TTF_Init();
    std::atexit(TTF_Quit);

    // 3. Video memory and double buffering unless the installer switched hardware acceleration off.
    HardwareSurfaces = ChooseHardwareSurfaces();

    // 4. SDL. SDL_Quit is registered after TTF_Quit, so it runs before it at exit.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0)
        FatalError(kSdlInitText);
    std::atexit(SDL_Quit);

    // 5. The 800 x 600 16-bit screen.
    PresentationMode mode = m_options.headless   ? PresentationMode::Headless
                            : m_options.windowed ? PresentationMode::Windowed
                                                 : PresentationMode::Fullscreen;
    ScreenFormat format = settingIs("ScreenFormat", "555") ? ScreenFormat::Rgb555 : ScreenFormat::Rgb565;
    int buffers = settingIs("Buffers", "2") ? 2 : 1;
    std::unique_ptr<Screen> screen = Screen::Open(mode, format, buffers);
    if (!screen) {
        LogVerbose("video: %s", SDL_GetError());
        FatalError(kVideoModeText);
    }
    screen->setScaling(settingIs("Scale", "integer") ? ScreenScaling::Integer : ScreenScaling::Fit);
    g_screen = screen.release(); // lives until the process ends
    if (mode != PresentationMode::Headless)
        SetFatalErrorWindow(g_screen->window());

    // 6. The screen's pixel layout, which every converted image follows.
    ScreenLayoutCode = g_screen->layoutCode();

    // 7. Clip to the screen; the game draws its own pointer; key presses deliver their characters.
    SDL_Rect whole{0, 0, Screen::kWidth, Screen::kHeight};
    SDL_SetClipRect(g_screen->surface(), &whole);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    // 8. Gamma: the screen applies its ramp in software, starting from the identity ramp.
    SetGammaControl(g_screen);

    // 9. The display, on the screen; it lives until the process ends.
    g_display = new Display(*g_screen);

    // 10. The frame-shrinking path depends on the processor.
    MmxAvailable = QueryMmxSupport();

    // 11. Image decoding prints no warnings.
    TIFFSetWarningHandler(nullptr);

    // 12. The resource store: missing archives are built, then all are opened. The subtitles table is
    // the store's own object, kept loaded for the whole run; a game without one shows no subtitles.
    auto* resources = new ResourceManager; // lives until the process ends
    std::string error;
    if (!resources->openInstalledArchives(error))
        FatalError(error);
    g_resources = resources;
    g_subtitles = static_cast<SubtitleTable*>(g_resources->Get(kSubtitlesName));
    if (g_subtitles)
        LogVerbose("subtitles: %d keys", g_subtitles->keyCount());
    else
        LogVerbose("no subtitles (%s)", kSubtitlesName);

    // 13. The process-wide objects, each after the ones it may use: SoundSystem, ScriptHost, Game,
    // MusicPlayer, VideoPlayer. Without a sound card (and always headless) the sounds play on the
    // loopback device, in step with the frame clock; only when OpenAL offers no device at all does
    // the game run without sound. The script host starts the interpreter on this thread, then the
    // script thread, which waits for its first turn. The game attaches itself to the script host.
    std::unique_ptr<OpenAlSoundSystem> sound = OpenAlSoundSystem::Create(
        m_options.headless ? SoundOutputKind::Loopback : SoundOutputKind::Speakers, readOption, error);
    if (!sound)
        LogVerbose("sound: %s; the game runs without sound", error.c_str());
    g_sound = sound.release(); // destroyed by shutDown
    g_scripts = new ScriptHost();
    g_game = new Game();
    // The heroes with their walk mask: the game's roster, and the hero that the view follows.
    auto* heroes = new HeroList; // lives until the process ends
    g_game->attachHeroes(heroes);
    g_display->setPrimaryHeroView(heroes);
    // The scripts' timers and the saved games, which live as long as the game.
    g_game->attachTimers(new TimerTable);
    g_game->attachSavedGames(new SavedGames);
    g_music = new MusicTrack(readOption);
    // Movies show through the screen's overlay, filling the screen unless "HWAccel" is off. A step
    // whose picture is not yet due pauses briefly on the wall clock; under a fixed step the frame
    // clock moves the movie's sound, so nothing would come of waiting.
    FfmpegVideoPlayer::Options video;
    video.hardwareOverlay = HardwareSurfaces != 0;
    if (m_options.fixedStepMs)
        video.wait = nullptr;
    g_video = new FfmpegVideoPlayer(std::move(video)); // lives until the process ends

    // 14. The game reads the player's options and enters the level "init", which imports the module
    // "init" and runs its "Init" and "Start".
    g_game->Initialise();
}

int32_t Application::ChooseHardwareSurfaces() {
    char value[kInstallSettingCapacity];
    return (ReadInstallSetting("HWAccel", value) != kSettingOk || EqualsNoCase(value, "on")) ? 1 : 0;
}

bool Application::update() {
    return g_game->Update() != 0;
}

void Application::endFrame(uint32_t frame) {
    for (size_t i = 0; i < m_options.screenshots.size(); ++i) {
        const auto& [shotFrame, file] = m_options.screenshots[i];
        if (shotFrame != frame || m_screenshotWritten[i])
            continue;
        std::string error;
        if (!g_screen->writePresentedPng(file, error))
            std::fprintf(stderr, "quillmark: cannot write the screenshot %s: %s\n", file.c_str(),
                         error.c_str());
        m_screenshotWritten[i] = true;
    }
}

void Application::shutDown(uint32_t lastFrame) {
    for (size_t i = 0; i < m_options.screenshots.size(); ++i) {
        if (!m_screenshotWritten[i]) {
            std::fprintf(
                stderr, "quillmark: frame %u was never reached (the run ended at frame %u); %s not written\n",
                m_options.screenshots[i].first, lastFrame, m_options.screenshots[i].second.c_str());
        }
    }
    // The music and the sounds end, and the sound device is closed properly; the other objects live
    // until the process ends.
    delete std::exchange(g_music, nullptr);
    delete std::exchange(g_sound, nullptr);
    Trace().close();
}

} // namespace qm
