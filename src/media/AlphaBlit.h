#pragma once

#include <SDL.h>

namespace qm {

// Blends the part `from` of a 32-bit ARGB surface onto a 16-bit surface in the 5-6-5 or 5-5-5 layout,
// with its top-left at (x, y), by each pixel's alpha: alpha 0 leaves the target, 255 replaces it, any
// other mixes the two 8-bit colours as source x a / 255 + target x (255 - a) / 255 (rounded) before
// they are reduced to the target's layout. Both rectangles are cut to their surfaces, as SDL's blit
// cuts them. Surfaces of other layouts go through SDL's blended blit.
void BlendArgbOnto16(SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, int x, int y);

} // namespace qm
