/*
 * Sets FFmpeg's log level once (errors only when verbose, else silent) and turns FFmpeg error
 * codes into text.
 */
#include "media/FfmpegLog.h"

#include "platform/Log.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace qm {

void QuietenFfmpeg() {
    // A function-local static makes repeated calls set the level only once.
    static const bool done = [] {
        av_log_set_level(IsVerbose() ? AV_LOG_ERROR : AV_LOG_QUIET);
        return true;
    }();
    (void)done;
}

std::string DescribeFfmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace qm
