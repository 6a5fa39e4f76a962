#include "media/GammaFade.h"

#include "platform/GammaRamp.h"

namespace qm {

void GammaFade::set(float target, int32_t time, uint32_t now) {
    m_start = m_current;
    m_target = target;
    m_startTime = now;
    m_duration = int32_t(10 * int64_t(time));
}

void GammaFade::step(uint32_t now) {
    if (m_start == m_target)
        return;
    // A fade of no time (or of a negative one) is over at once.
    const float t = m_duration > 0 ? float(int32_t(now - m_startTime)) / float(m_duration) : 1.0f;
    m_current = t >= 1.0f ? m_target : m_start + t * (m_target - m_start);
    SetGamma(m_current);
    if (m_current == m_target)
        m_start = m_target;
}

} // namespace qm
