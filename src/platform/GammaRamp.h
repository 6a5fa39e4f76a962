#pragma once

#include <array>
#include <cstdint>

namespace qm {

// Three tables of 256 16-bit entries: the output intensity (0..65535) for each 8-bit channel value.
struct GammaRamp {
    std::array<uint16_t, 256> red{};
    std::array<uint16_t, 256> green{};
    std::array<uint16_t, 256> blue{};

    // The ramp that changes nothing: entry i is i x 257, so 255 maps to 65535.
    static GammaRamp Identity();
    bool isIdentity() const;
    bool operator==(const GammaRamp&) const = default;
};

// Every entry of `saved` times `factor`, clamped at 65535.0 and truncated to an integer.
GammaRamp ScaleGammaRamp(const GammaRamp& saved, float factor);

// Whatever applies a gamma ramp to the picture on the screen.
class GammaControl {
public:
    virtual ~GammaControl() = default;
    // The ramp read from the screen at start-up; SetGamma scales it.
    virtual const GammaRamp& savedRamp() const = 0;
    virtual void setGammaRamp(const GammaRamp& ramp) = 0;
};

// The gamma control that start-up found, or null when the screen offers none.
void SetGammaControl(GammaControl* control);
GammaControl* CurrentGammaControl();

// Scales the saved ramp by `factor` and applies it; 1.0 restores the start-up ramp. Does nothing
// without a gamma control.
void SetGamma(float factor);

} // namespace qm
