#pragma once

#include "platform/CommandLine.h"
#include "platform/InputScript.h"
#include "platform/InputTranslator.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

// The program: reads the command line, starts up in the fixed order of the runtime (installation
// check, font engine, video, the process-wide objects, the first level), runs the frame loop and
// shuts down. Exit statuses: 0 for a normal end, 1 for fatal errors (FatalError ends the process
// itself), 2 for usage errors and a malformed input file.
class Application final {
public:
    int run(const std::vector<std::string>& args);

    // Start-up texts, shown by FatalError.
    static constexpr const char* kNotInstalledText = "Игра некорректно установлена\nУстановите ее заново";
    static constexpr const char* kSdlInitText = "Couldn't initialize SDL";
    static constexpr const char* kVideoModeText = "Couldn't set video mode";

    // HardwareSurfaces as the "HWAccel" install setting chooses it: 1 when the value is missing or
    // reads "on" in any case, 0 for any other text.
    static int32_t ChooseHardwareSurfaces();

    // The resource that holds the game's subtitles.
    static constexpr const char* kSubtitlesName = "sound\\subtitres.sub";

private:
    bool prepare(const std::vector<std::string>& args, int& exitStatus);
    void startUp();
    bool update();
    void endFrame(uint32_t frame);
    void shutDown(uint32_t lastFrame);

    LaunchOptions m_options;
    InputScript m_input;
    InputTranslator m_translator;
    std::vector<bool> m_screenshotWritten;
};

} // namespace qm
