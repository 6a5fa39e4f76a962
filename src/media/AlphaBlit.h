#pragma once

#include <cstdint>

#include <SDL.h>

namespace qm {

// Blends the part `from` of a 32-bit ARGB surface onto a 16-bit surface in the 5-6-5 or 5-5-5 layout,
// with its top-left at (x, y), by each pixel's alpha: alpha 0 leaves the target, 255 replaces it, any
// other mixes the two 8-bit colours as source x a / 255 + target x (255 - a) / 255 (rounded) before
// they are reduced to the target's layout. Both rectangles are cut to their surfaces, as SDL's blit
// cuts them. Surfaces of other layouts go through SDL's blended blit.
void BlendArgbOnto16(SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, int x, int y);

// The 16-bit layouts that the blend writes by its own rows.
enum class Layout16 { Rgb565, Rgb555 };

// Where a BlendArgbOnto16 lands once both rectangles are cut: `width` x `height` pixels from source
// column `sourceX`, row `sourceY` onto target column `x`, row `y` (nothing when either size is 0 or
// less).
struct BlendArea {
    int sourceX = 0;
    int sourceY = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Layout16 layout = Layout16::Rgb565;
};

// The area BlendArgbOnto16(source, from, target, x, y) would blend by its own rows. False when the
// surfaces' formats are not ones it blends itself (SDL's blit does those).
bool PlanBlend(const SDL_Surface* source, const SDL_Rect& from, const SDL_Surface* target, int x, int y,
               BlendArea& area);

// One row of the blend: `count` ARGB pixels onto `count` pixels of the given layout.
void BlendArgbRowOnto16(const uint32_t* from, uint16_t* to, int count, Layout16 layout);

} // namespace qm
