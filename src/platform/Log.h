#pragma once

namespace qm {

// The runtime is silent unless the player asks for `--verbose`; then these lines go to standard error.
void SetVerbose(bool on);
bool IsVerbose();
void LogVerbose(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace qm
