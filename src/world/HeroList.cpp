#include "world/HeroList.h"

#include "app/Game.h"
#include "app/Level.h"
#include "app/Runtime.h"
#include "media/Display.h"
#include "media/SoundSystem.h"
#include "platform/FixedText.h"
#include "platform/FrameClock.h"
#include "script/ScriptHost.h"
#include "world/Hero.h"
#include "world/RecordIo.h"
#include "world/Rounding.h"
#include "world/SavedHeroes.h"

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

// Shrinking the blockers: a failed search is tried again with the other heroes' footprints at 0.9,
// 0.8, ... 0.2 of their size (nine searches in all).
constexpr float kFirstRetryFactor = 0.9f;
constexpr float kRetryFactorStep = 0.1f;

bool sameName(const char* field, const char* name) {
    return name && FieldEquals(field, SceneObject::kNameBytes, name);
}

// A counted name in the link list of a saved game: its length with the NUL, then its bytes and the
// NUL; 0 and nothing for no hero.
void transferLinkName(RecordIo& io, std::string& name) {
    int32_t length = io.reading() ? 0 : (name.empty() ? 0 : int32_t(name.size()) + 1);
    io.i32(length);
    if (!io.ok() || length == 0) {
        name.clear();
        return;
    }
    if (!io.reading()) {
        io.bytes(reinterpret_cast<uint8_t*>(name.data()), name.size() + 1);
        return;
    }
    if (length < 0 || length > RecordIo::kMaxTextLength) {
        io.fail();
        return;
    }
    std::vector<char> bytes(size_t(length), '\0');
    io.bytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    name.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
}

} // namespace

HeroList::HeroList() = default;

HeroList::~HeroList() {
    discardAll();
}

// --- The list ---

Hero* HeroList::add(std::unique_ptr<Hero> hero, std::string& error) {
    if (!hero)
        return nullptr;
    if (count() >= kMaxHeroes) {
        error = "at most " + std::to_string(kMaxHeroes) + " heroes can be added";
        return nullptr;
    }
    Hero* added = hero.get();
    if (g_display) {
        if (!g_display->addObject(added)) {
            error = "the display cannot draw more objects";
            return nullptr;
        }
        hero.release(); // the display owns it now
    } else {
        m_owned.push_back(std::move(hero));
    }
    m_heroes.push_back(added);
    return added;
}

void HeroList::destroy(Hero* hero) {
    const auto owned = std::find_if(m_owned.begin(), m_owned.end(),
                                    [hero](const std::unique_ptr<Hero>& item) { return item.get() == hero; });
    if (owned != m_owned.end())
        m_owned.erase(owned);
    else if (g_display)
        g_display->removeOwnObject(hero); // deletes it, unless the display let it go already
}

Hero* HeroList::find(const char* name) const {
    if (!name)
        return nullptr;
    for (Hero* hero : m_heroes) {
        if (sameName(hero->name(), name))
            return hero;
    }
    return nullptr;
}

Level* HeroList::currentLevel() const {
    return g_game ? g_game->currentLevel() : nullptr;
}

bool HeroList::isPresent(const Hero& hero) const {
    const Level* level = currentLevel();
    return hero.shown() && level && std::strcmp(hero.levelName(), level->name()) == 0;
}

int32_t HeroList::speedPercent() const {
    // A speed of 0 or less would leave walking without a rate: it counts as the normal speed.
    const int32_t speed = g_game ? g_game->GetOption(4) : kDefaultSpeedPercent;
    return speed > 0 ? speed : kDefaultSpeedPercent;
}

// --- The frame ---

void HeroList::updateAll() {
    const HeroStepContext context{m_mask, int32_t(FrameTicks), speedPercent()};
    // A hand-over runs script code, which may add heroes: the count is read at every turn.
    for (size_t i = 0; i < m_heroes.size(); ++i) {
        Hero& hero = *m_heroes[i];
        const WalkStepResult step = hero.walk(context);
        if (step.footstep >= 0 && g_game && g_sound) {
            const char* sound = g_game->FootstepSound(step.footstep);
            if (sound[0])
                g_sound->play(sound, false);
        }
        if (step.event != WalkEvent::Arrived)
            continue;
        // A hero that stepped aside lets the hero that wanted its place walk there now.
        if (hero.pendingName()[0]) {
            char name[SceneObject::kNameBytes];
            CopyToField(name, sizeof name, hero.pendingName());
            const bool started = walkRequest(name, hero.pendingX(), hero.pendingY(), true);
            hero.clearPending();
            // The script that waits for the walks gets its turn when the last of them ends; a
            // request that set nobody walking ends them here.
            if (started && anyWalking())
                continue;
        }
        if (g_scripts)
            g_scripts->CallScript(nullptr);
    }
}

void HeroList::separatePrimaryFollower() {
    if (!m_primary)
        return;
    Hero* follower = m_primary->follower();
    if (follower && follower->z() == m_primary->z())
        follower->setZ(follower->z() + 1);
}

bool HeroList::anyWalking() const {
    return std::any_of(m_heroes.begin(), m_heroes.end(), [](const Hero* hero) { return hero->isWalking(); });
}

bool HeroList::primaryWalking() const {
    return m_primary && m_primary->isWalking();
}

std::optional<int32_t> HeroList::primaryHeroX() const {
    if (!m_primary)
        return std::nullopt;
    return m_primary->x();
}

// --- Levels ---

void HeroList::placeOnLevel(Hero& hero, int32_t x, int32_t y) {
    const Level* level = currentLevel();
    hero.Show();
    hero.setLevelName(level ? level->name() : "");
    hero.fetchAnimations();
    // The mask may still be the last level's (a party arrives before the new level loads its mask):
    // a point is only moved on the mask of the level it lies in, and the mask's own load places the
    // party again.
    const bool ownMask = level && std::strcmp(m_mask.maskName(), level->mask()) == 0;
    int32_t nx = x;
    int32_t ny = y;
    if (!m_loading && ownMask && m_mask.nearestWalkable(nx, ny, 0))
        hero.moveTo(nx, ny, m_mask.scaleAtWalkable(nx, ny), m_mask);
    else
        hero.moveTo(x, y, hero.scale(), m_mask); // where it is told, at the scale it has
}

void HeroList::placeAtEntry(Level& level, const char* entry) {
    if (!entry)
        entry = "";
    const EntryPoint* portal = level.FindEntryPoint(entry);
    const bool keepPlaces = std::strcmp(entry, kKeepPlaceEntry) == 0;
    if (!portal && !keepPlaces) {
        if (entry[0] == '\n')
            return;
        // No such entry point: the party is not in this level.
        int32_t steps = 0;
        for (Hero* member = m_primary; member && steps <= kMaxHeroes; member = member->follower(), ++steps)
            member->Hide();
        return;
    }
    std::vector<const Hero*> party;
    for (Hero* member = m_primary; member && int32_t(party.size()) <= kMaxHeroes; member = member->follower())
        party.push_back(member);
    for (Hero* hero : m_heroes) {
        if (std::find(party.begin(), party.end(), hero) == party.end()) {
            hero->ClearSprite(); // another level's hero
        } else if (!keepPlaces) {
            // A walk begun on the level left has that level's points: the hero stands at the entry
            // point instead of walking on along them.
            hero->Stop();
            hero->setLevelName(level.name());
            placeOnLevel(*hero, portal->x, portal->y);
        }
    }
}

void HeroList::hideAll() {
    for (Hero* hero : m_heroes)
        hero->Hide();
}

void HeroList::returnToLevel(const char* levelName) {
    for (Hero* hero : m_heroes) {
        if (!levelName || std::strcmp(hero->levelName(), levelName) != 0)
            hero->ClearSprite();
    }
    for (Hero* hero : m_heroes)
        hero->Show();
}

void HeroList::discardAll() {
    m_primary = nullptr;
    std::vector<Hero*> heroes;
    heroes.swap(m_heroes);
    for (Hero* hero : heroes)
        destroy(hero);
    m_owned.clear();
}

void HeroList::maskChanged(Level& level) {
    const std::array<float, 3>& perspective = level.perspective();
    m_mask.setPerspective(perspective[0], perspective[1], perspective[2]);
    m_mask.load(level.mask());
    // Each hero placed stands in the way of the ones placed after it.
    for (Hero* hero : m_heroes) {
        if (!hero->shown() || std::strcmp(hero->levelName(), level.name()) != 0)
            continue;
        placeOnLevel(*hero, hero->x(), hero->y());
        m_mask.addBlocker(*hero, 1.0f);
    }
    m_mask.clearBlockers();
}

void HeroList::perspectiveChanged(float a, float b, float c) {
    m_mask.setPerspective(a, b, c);
}

// --- Walking ---

bool HeroList::isLeaderOf(const Hero& candidate, const Hero& hero) const {
    int32_t steps = 0;
    for (const Hero* leader = hero.leader(); leader && steps <= kMaxHeroes;
         leader = leader->leader(), ++steps) {
        if (leader == &candidate)
            return true;
    }
    return false;
}

void HeroList::registerBlockers(const Hero& hero, float factor, bool named) {
    for (const Hero* other : m_heroes) {
        if (other == &hero || !isPresent(*other))
            continue;
        // A party walks behind its leaders: they block where they are going, not where they were.
        if (!named && isLeaderOf(*other, hero))
            m_mask.addBlockerAtGoal(*other, factor);
        else
            m_mask.addBlocker(*other, factor);
    }
}

bool HeroList::searchShrinking(Hero& hero, int32_t x, int32_t y, bool named) {
    float factor = kFirstRetryFactor;
    for (;;) {
        m_mask.search(hero, x, y);
        if (hero.pathLength() > 0)
            return true;
        registerBlockers(hero, factor, named);
        factor -= kRetryFactorStep;
        if (double(factor) < 0.0) {
            // The last, smallest blockers are never searched with; they must not linger either.
            m_mask.clearBlockers();
            return false;
        }
    }
}

bool HeroList::requestWalk(Hero& hero, const char* name, int32_t x, int32_t y, bool named) {
    registerBlockers(hero, 1.0f, named);
    if (named) {
        // Another hero standing on the target steps aside first; the requested hero follows once it
        // has.
        const Hero* standing = m_mask.blockerHeroAt(x, y);
        if (standing && standing != &hero) {
            Hero& other = *const_cast<Hero*>(standing);
            int32_t asideX = x;
            int32_t asideY = y;
            const int32_t from =
                int32_t(std::clamp<int64_t>(2 * int64_t(other.radius()), 0, WalkMask::kRayLength));
            const bool aside = m_mask.nearestWalkable(asideX, asideY, from);
            m_mask.clearBlockers();
            if (!aside)
                return false;
            registerBlockers(other, 1.0f, true);
            if (!searchShrinking(other, asideX, asideY, true))
                return false;
            other.setFaceAtEnd(true);
            other.queueWalk(name, x, y);
            return false;
        }
    }
    const PathPoint at = hero.position();
    int32_t targetX = x;
    int32_t targetY = y;
    if ((at.x == x && at.y == y) || !m_mask.nearestWalkable(targetX, targetY, 0)) {
        m_mask.clearBlockers();
        return false;
    }
    return searchShrinking(hero, targetX, targetY, named);
}

bool HeroList::walkRequest(const char* name, int32_t x, int32_t y, bool face) {
    Hero* named = find(name);
    if (named && named->shown()) {
        const bool found = requestWalk(*named, name, x, y, true);
        if (found)
            named->setFaceAtEnd(face);
        return found;
    }
    if (!m_primary || !m_primary->shown())
        return true;
    if (!requestWalk(*m_primary, name ? name : "", x, y, false))
        return true;
    m_primary->setFaceAtEnd(face);
    // The party follows, each hero stopping short of the one before it by 200 points at its scale;
    // a leader whose walk is shorter than that leaves the follower's walk shorter by the difference.
    int32_t steps = 0;
    for (Hero* member = m_primary->follower(); member && steps < kMaxHeroes;
         member = member->follower(), ++steps) {
        const Hero* leader = member->leader();
        if (!member->shown() || !leader || leader->pathLength() == 0)
            continue;
        const int32_t length = leader->pathLength();
        const int32_t behind = std::max(RoundHalfUp(double(Hero::kFollowDistance * leader->scale())), 0);
        const PathPoint target = leader->path().points[size_t(behind < length ? behind : length - 1)];
        const int32_t shortfall = behind < length ? 0 : behind - length;
        if (requestWalk(*member, "", target.x, target.y, false)) {
            member->dropWalkEnd(shortfall);
            member->setFaceAtEnd(face);
        }
    }
    return true;
}

void HeroList::walkToEntry(const char* entry, bool face) {
    const Level* level = currentLevel();
    const EntryPoint* portal = level ? level->FindEntryPoint(entry) : nullptr;
    if (portal && m_primary)
        walkRequest(nullptr, portal->x, portal->y, face);
}

// --- Script operations ---

void HeroList::reloadBase(const char* name, const char* folder, int32_t radius,
                          const std::array<int32_t, 8>& fps) {
    Hero* hero = find(name);
    if (!hero)
        return;
    hero->releaseAnimations();
    hero->setBase(folder, radius, fps);
    const Level* level = currentLevel();
    if (level && std::strcmp(hero->levelName(), level->name()) == 0) {
        hero->fetchAnimations();
        hero->Stop();
    }
    if (g_display)
        g_display->requestFullRedraw();
}

void HeroList::place(const char* name, int32_t x, int32_t y) {
    const Level* level = currentLevel();
    if (!level || level->isMenu())
        return;
    Hero* hero = find(name);
    if (!hero)
        hero = m_primary;
    if (!hero)
        return;
    registerBlockers(*hero, 1.0f, true);
    placeOnLevel(*hero, x, y);
    m_mask.clearBlockers();
}

void HeroList::stop(const char* name) {
    if (name && name[0]) {
        Hero* hero = find(name);
        if (hero && isPresent(*hero))
            hero->Stop();
        return;
    }
    for (Hero* hero : m_heroes) {
        if (isPresent(*hero))
            hero->Stop();
    }
}

void HeroList::makePrimary(const char* name) {
    if (Hero* hero = find(name))
        makePrimary(*hero);
}

void HeroList::makePrimary(Hero& hero) {
    if (m_primary != &hero) {
        m_primary = &hero;
        if (Hero* cut = hero.leader()) {
            // The heroes before it go to the end of the chain: head ... cut | hero ... last becomes
            // hero ... last | head ... cut. A damaged chain (one that loops) is left as it is.
            Hero* head = cut;
            for (int32_t steps = 0; head->leader() && steps < kMaxHeroes; ++steps)
                head = head->leader();
            Hero* last = &hero;
            for (int32_t steps = 0; last->follower() && steps < kMaxHeroes; ++steps)
                last = last->follower();
            if (!head->leader() && !last->follower()) {
                cut->setFollower(nullptr);
                hero.setLeader(nullptr);
                last->setFollower(head);
                head->setLeader(last);
            }
        }
    }
    const Level* level = currentLevel();
    if (hero.levelName()[0] && g_game && (!level || std::strcmp(hero.levelName(), level->name()) != 0))
        g_game->RequestLevel(hero.levelName(), kKeepPlaceEntry);
}

bool HeroList::reaches(const Hero& from, const Hero& to) const {
    int32_t steps = 0;
    for (const Hero* hero = &from; hero && steps <= kMaxHeroes; hero = hero->follower(), ++steps) {
        if (hero == &to)
            return true;
    }
    return false;
}

void HeroList::detach(Hero& hero) {
    Hero* leader = hero.leader();
    Hero* follower = hero.follower();
    if (leader)
        leader->setFollower(follower);
    if (follower)
        follower->setLeader(leader);
    hero.setLeader(nullptr);
    hero.setFollower(nullptr);
}

void HeroList::link(const char* leaderName, const char* followerName) {
    Hero* leader = find(leaderName);
    Hero* follower = find(followerName);
    if (!leader || !follower || reaches(*leader, *follower) || reaches(*follower, *leader))
        return;
    // A hero in another party leaves it first, so that no chain is left pointing at it.
    detach(*follower);
    Hero* next = leader->follower();
    follower->setLeader(leader);
    follower->setFollower(next);
    leader->setFollower(follower);
    if (next)
        next->setLeader(follower);
}

void HeroList::unlink(const char* name) {
    Hero* hero = find(name);
    if (!hero)
        return;
    if (hero == m_primary && !hero->leader() && hero->follower())
        makePrimary(*hero->follower());
    detach(*hero);
}

// --- Saved games ---

bool HeroList::saveHeroes(std::FILE* file) {
    RecordIo io(file, RecordDirection::Write);
    uint8_t primaryName[SceneObject::kNameBytes] = {};
    if (m_primary)
        std::memcpy(primaryName, m_primary->name(), sizeof primaryName);
    io.bytes(primaryName, sizeof primaryName);
    int32_t heroCount = count();
    io.i32(heroCount);
    if (!io.ok())
        return false;
    for (Hero* hero : m_heroes) {
        if (!hero->Save(file))
            return false;
    }
    for (Hero* hero : m_heroes) {
        std::string leader = hero->leader() ? hero->leader()->name() : "";
        std::string follower = hero->follower() ? hero->follower()->name() : "";
        transferLinkName(io, leader);
        transferLinkName(io, follower);
    }
    return io.ok();
}

bool HeroList::ReadSaved(std::FILE* file, SavedHeroes& saved, std::string& error) {
    const auto failure = [file, &error](const std::string& where) {
        error = std::string(std::feof(file) ? "the file ends early in " : "a damaged value in ") + where;
        return false;
    };
    RecordIo io(file, RecordDirection::Read);
    io.bytes(reinterpret_cast<uint8_t*>(saved.primaryName.data()), saved.primaryName.size());
    saved.primaryName.back() = '\0';
    int32_t heroCount = 0;
    io.i32(heroCount);
    if (!io.ok())
        return failure("the heroes' section");
    if (heroCount < 0 || heroCount > kMaxHeroes) {
        error =
            "it holds " + std::to_string(heroCount) + " heroes (at most " + std::to_string(kMaxHeroes) + ")";
        return false;
    }
    for (int32_t i = 0; i < heroCount; ++i) {
        auto hero = std::make_unique<Hero>();
        if (!hero->Load(file))
            return failure("the record of hero " + std::to_string(i + 1));
        saved.heroes.push_back(std::move(hero));
    }
    saved.links.resize(saved.heroes.size());
    for (SavedHeroes::Links& links : saved.links) {
        transferLinkName(io, links.leader);
        transferLinkName(io, links.follower);
    }
    if (!io.ok())
        return failure("the heroes' parties");
    return true;
}

void HeroList::restoreHeroes(SavedHeroes& saved) {
    // The heroes in the order of the file, null for one the display had no room for.
    std::vector<Hero*> added;
    for (std::unique_ptr<Hero>& hero : saved.heroes) {
        std::string error;
        Hero* taken = add(std::move(hero), error);
        if (taken) {
            taken->ClearSprite();
            taken->Show();
        }
        added.push_back(taken);
    }
    // The links name heroes of the game read back; the first of a name is the one meant.
    const auto named = [&added](const std::string& name) -> Hero* {
        if (name.empty())
            return nullptr;
        for (Hero* hero : added) {
            if (hero && sameName(hero->name(), name.c_str()))
                return hero;
        }
        return nullptr;
    };
    for (size_t i = 0; i < added.size() && i < saved.links.size(); ++i) {
        if (!added[i])
            continue;
        added[i]->setLeader(named(saved.links[i].leader));
        added[i]->setFollower(named(saved.links[i].follower));
    }
    m_primary = named(saved.primaryName.data());
}

} // namespace qm
