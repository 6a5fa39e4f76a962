#pragma once

#include <cstdint>
#include <optional>

namespace qm {

// What the display's scrolling needs of the primary hero: its x in background pixels, or nothing while
// the game has no primary hero. The game gives the display one view; until then the view follows
// nobody and only a fixed scroll moves it.
class PrimaryHeroView {
public:
    virtual ~PrimaryHeroView() = default;
    virtual std::optional<int32_t> primaryHeroX() const = 0;
};

} // namespace qm
