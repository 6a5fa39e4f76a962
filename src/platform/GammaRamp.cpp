/*
 * Builds gamma ramps and applies them through a single process-wide GammaControl that start-up
 * registers. SetGamma always scales the control's saved ramp, not the ramp last applied, so
 * repeated calls do not compound and a factor of 1.0 gives the saved ramp back.
 */
#include "platform/GammaRamp.h"

#include <cstddef>

namespace qm {
namespace {
GammaControl* g_gammaControl = nullptr;

void scaleTable(const std::array<uint16_t, 256>& in, std::array<uint16_t, 256>& out, float factor) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        float value = float(in[i]) * factor;
        if (value > 65535.0f)
            value = 65535.0f;
        if (value < 0.0f)
            value = 0.0f; // a negative factor would wrap around when truncated
        // Truncates toward zero: an entry of 32768 times 1.5 gives 49152, and times 3 it clamps to
        // 65535.
        out[i] = uint16_t(value);
    }
}
} // namespace

GammaRamp GammaRamp::Identity() {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp.red[std::size_t(i)] = ramp.green[std::size_t(i)] = ramp.blue[std::size_t(i)] = uint16_t(i * 257);
    return ramp;
}

bool GammaRamp::isIdentity() const {
    return *this == Identity();
}

GammaRamp ScaleGammaRamp(const GammaRamp& saved, float factor) {
    GammaRamp ramp;
    scaleTable(saved.red, ramp.red, factor);
    scaleTable(saved.green, ramp.green, factor);
    scaleTable(saved.blue, ramp.blue, factor);
    return ramp;
}

void SetGammaControl(GammaControl* control) {
    g_gammaControl = control;
}

GammaControl* CurrentGammaControl() {
    return g_gammaControl;
}

void SetGamma(float factor) {
    if (!g_gammaControl)
        return;
    g_gammaControl->setGammaRamp(ScaleGammaRamp(g_gammaControl->savedRamp(), factor));
}

} // namespace qm
