#pragma once

#include <string>

namespace qm {

// FFmpeg writes its complaints about damaged files to standard error, which the runtime keeps quiet
// unless the player asks for --verbose. Every user of FFmpeg calls this before its first FFmpeg call.
void QuietenFfmpeg();

// FFmpeg's text for one of its error codes.
std::string DescribeFfmpegError(int code);

} // namespace qm
