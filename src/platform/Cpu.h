#pragma once

namespace qm {

// True when the processor reports MMX (CPUID function 1, EDX bit 23); every x86-64 does.
bool QueryMmxSupport();

} // namespace qm
