#pragma once

#include "world/Hero.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// The heroes' part of a saved game, read back but not yet in the game: the primary hero's name (empty
// for none), each hero made from its record, and each hero's leader and follower names ("" for none),
// in hero-list order. Reading it touches nothing of the running game (HeroList::ReadSaved); the roster
// then takes it in place of its discarded heroes (HeroRoster::restoreHeroes).
struct SavedHeroes {
    struct Links {
        std::string leader;
        std::string follower;
    };

    std::array<char, SceneObject::kNameBytes> primaryName{}; // NUL-terminated inside
    std::vector<std::unique_ptr<Hero>> heroes;
    std::vector<Links> links; // one for each hero
};

} // namespace qm
