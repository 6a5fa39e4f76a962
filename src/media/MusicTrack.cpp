/*
 * Runs the music fade as a small state machine stepped by update once a frame: Steady follows the
 * volume option, FadingOut lowers m_level one step a call and swaps tracks at 0, and FadingIn
 * raises it back to m_target. request only records the wanted name; every sound call goes through
 * g_sound when there is one.
 */
#include "media/MusicTrack.h"

#include "app/Runtime.h"
#include "media/SoundSystem.h"
#include "platform/FixedText.h"
#include "platform/GamePaths.h"

namespace qm {

MusicTrack::MusicTrack(OptionReader options) : m_options(std::move(options)) {
    reset();
}

int32_t MusicTrack::musicOption() const {
    return m_options ? m_options(kMusicVolumeOption) : 0;
}

void MusicTrack::setVolume(int32_t level) {
    if (g_sound)
        g_sound->setVolume(m_current, level);
}

bool MusicTrack::trackChangeWanted() const {
    return !EqualsNoCase(m_wanted, m_current);
}

void MusicTrack::request(const char* name) {
    // A null name is taken as an empty one.
    CopyToField(m_wanted, sizeof m_wanted, name ? name : "");
}

void MusicTrack::reset() {
    // The track of the game that ends must not play on into the next one unheard of.
    if (g_sound && m_current[0])
        g_sound->stop(m_current);
    CopyToField(m_current, sizeof m_current, kNoTrack);
    CopyToField(m_wanted, sizeof m_wanted, kNoTrack);
    m_state = Steady;
    m_level = 0;
    // Current and wanted are both kNoTrack here, so the next update starts no fade.
    m_target = musicOption();
}

void MusicTrack::update() {
    switch (m_state) {
    case FadingOut:
        // When the wanted track went back to the current one during the fade-out, the same track
        // fades in again without restarting.
        if (m_level == 0) {
            if (trackChangeWanted()) {
                if (g_sound)
                    g_sound->stop(m_current);
                CopyToField(m_current, sizeof m_current, m_wanted);
                if (g_sound)
                    g_sound->play(m_current, true);
            }
            setVolume(0);
            m_state = FadingIn;
        } else {
            --m_level;
            setVolume(m_level);
        }
        return;
    case FadingIn:
        // A new request turns a fade-in around from the level reached.
        if (trackChangeWanted()) {
            m_state = FadingOut;
            return;
        }
        // For a target of 200 the level climbs from 0 over 200 calls, and the next call makes the
        // state Steady.
        if (m_level < m_target) {
            ++m_level;
        } else {
            m_level = m_target;
            m_state = Steady;
        }
        setVolume(m_level);
        return;
    default: {
        const int32_t volume = musicOption();
        // A changed option is applied at once and skips the track check; a wanted change is taken
        // up on the following call.
        if (volume == m_target) {
            if (trackChangeWanted())
                m_state = FadingOut;
            return;
        }
        m_target = m_level = volume;
        setVolume(volume);
        return;
    }
    }
}

std::string MusicTrack::savedTrack() const {
    // While fading out the wanted track is the one that will play, so a saved game keeps that one.
    return m_state == FadingOut ? m_wanted : m_current;
}

void MusicTrack::restoreTrack(const char* name) {
    request(name);
}

} // namespace qm
