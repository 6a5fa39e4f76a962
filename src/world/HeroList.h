#pragma once

#include "world/HeroRoster.h"
#include "world/PrimaryHeroView.h"
#include "world/WalkMask.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class Hero;

// The game's heroes: the list of every hero in the order of creation, the primary hero (the one the
// player moves), the parties (chains of leader and follower), the walk requests, placing heroes and
// entering levels, and the walk mask of the current level with the path search. Start-up makes one
// and attaches it to the game (as its HeroRoster) and to the display (as the hero its scrolling
// follows); the engine functions for heroes work on it.
//
// Heroes outlive levels: a hero takes part in a level while its level name is the current level's.
// The display draws them and owns them once they are added to it; without a display (some tests) the
// list owns them. It reads the game (current level, walking speed, footstep sounds), the sound
// system and the script host through the process-wide objects. Main thread only.
class HeroList final : public HeroRoster, public PrimaryHeroView {
public:
    static constexpr int32_t kMaxHeroes = 20;
    static constexpr const char* kKeepPlaceEntry = "!"; // the entry name that keeps the party's places
    static constexpr int32_t kDefaultSpeedPercent = 100;

    HeroList();
    ~HeroList() override;
    HeroList(const HeroList&) = delete;
    HeroList& operator=(const HeroList&) = delete;

    // --- HeroRoster ---
    void updateAll() override;
    void separatePrimaryFollower() override;
    bool anyWalking() const override;
    void placeAtEntry(Level& level, const char* entry) override;
    void hideAll() override;
    void returnToLevel(const char* levelName) override;
    void discardAll() override;
    void maskChanged(Level& level) override;
    void perspectiveChanged(float a, float b, float c) override;
    bool saveHeroes(std::FILE* file) override;
    void restoreHeroes(SavedHeroes& saved) override;
    void setLoading(bool loading) override { m_loading = loading; }

    // Reads the heroes' part of a saved game into `saved`, touching nothing else: the primary hero's
    // name, the count (at most kMaxHeroes), each hero's record, the link names. False, with the reason
    // in `error`, when the part ends early, its count is out of range or a record is damaged.
    static bool ReadSaved(std::FILE* file, SavedHeroes& saved, std::string& error);

    // --- PrimaryHeroView ---
    std::optional<int32_t> primaryHeroX() const override;

    // --- The list ---
    // AddHero: appends the hero and gives it to the display to draw. Null, with the reason, when the
    // list holds kMaxHeroes already or the display's list is full; the hero is then dropped.
    Hero* add(std::unique_ptr<Hero> hero, std::string& error);
    int32_t count() const { return int32_t(m_heroes.size()); }
    Hero* hero(int32_t index) const { return m_heroes[size_t(index)]; }
    // The first hero of that name (exact bytes; a name too long for the name field finds what storing
    // it made), or null.
    Hero* find(const char* name) const;
    Hero* primary() const { return m_primary; }
    // Shown, and standing on the current level.
    bool isPresent(const Hero& hero) const;
    WalkMask& mask() { return m_mask; }
    const WalkMask& mask() const { return m_mask; }

    // --- Walking ---
    // The walk request of Goto, Goto1, GotoPortal and of walks queued by heroes that stepped aside.
    // A shown hero of that name walks to (x, y), or, when there is none (or no name), the primary hero
    // walks there with its party behind it. With `face`, the walkers stand on the end of their path
    // when they arrive. For a named hero the answer is whether it found a path; otherwise true.
    bool walkRequest(const char* name, int32_t x, int32_t y, bool face);
    // GotoPortal: the primary hero's party walks to the entry point of that name of the current
    // level. Nothing happens without such an entry point or a primary hero.
    void walkToEntry(const char* entry, bool face);
    bool primaryWalking() const;

    // --- Script operations ---
    // ReloadBase: new animation folder, radius and frame rates; a hero on the current level takes its
    // new animations and stands.
    void reloadBase(const char* name, const char* folder, int32_t radius, const std::array<int32_t, 8>& fps);
    // Setxy: the named hero (or the primary hero) stands on the current level at the walkable point
    // nearest to (x, y), clear of the other heroes. Not in the menu.
    void place(const char* name, int32_t x, int32_t y);
    // StopHero: the named hero, or with "" every hero, that is shown on the current level.
    void stop(const char* name);
    // Primary: the hero becomes the primary hero and the head of its party; when it stands on another
    // level, the game goes there, keeping the party's places.
    void makePrimary(const char* name);
    // Link: the follower joins the leader's party right behind the leader. Nothing when either is
    // unknown or both are in one chain already.
    void link(const char* leader, const char* follower);
    // Unlink: the hero leaves its party; when it led the primary hero's party, its follower becomes
    // the primary hero.
    void unlink(const char* name);

private:
    void makePrimary(Hero& hero);
    void destroy(Hero* hero);
    Level* currentLevel() const;
    bool isLeaderOf(const Hero& candidate, const Hero& hero) const;
    bool reaches(const Hero& from, const Hero& to) const;
    void detach(Hero& hero);
    // The other heroes of the current level as blockers for `hero`: at their positions, or, for the
    // hero's leaders when the walk is a party's, at the goals of their walks.
    void registerBlockers(const Hero& hero, float factor, bool named);
    // Searches with the registered blockers, then with blockers shrunk step by step.
    bool searchShrinking(Hero& hero, int32_t x, int32_t y, bool named);
    bool requestWalk(Hero& hero, const char* name, int32_t x, int32_t y, bool named);
    // Shows the hero on the current level, fetches its animations and stands it on the walkable point
    // nearest to (x, y) at the scale there (while loading, on a mask of another level or without a
    // walkable point, at (x, y) itself and its own scale).
    void placeOnLevel(Hero& hero, int32_t x, int32_t y);
    int32_t speedPercent() const;

    std::vector<Hero*> m_heroes;                // in the order of creation
    std::vector<std::unique_ptr<Hero>> m_owned; // the heroes no display took
    Hero* m_primary = nullptr;
    WalkMask m_mask;
    bool m_loading = false;
};

} // namespace qm
