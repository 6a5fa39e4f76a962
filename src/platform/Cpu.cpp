/*
 * Asks the processor through CPUID whether it has MMX; on processors other than x86 the answer is
 * always false.
 */
#include "platform/Cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace qm {

bool QueryMmxSupport() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when the processor does not offer CPUID function 1.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx & (1u << 23)) != 0;
#else
    return false;
#endif
}

} // namespace qm
