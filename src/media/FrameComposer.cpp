#include "media/FrameComposer.h"

#include "app/Runtime.h"
#include "media/AlphaBlit.h"
#include "media/Camera.h"
#include "media/FrameCache.h"
#include "media/ResourceManager.h"
#include "platform/Screen.h"
#include "world/TextLabel.h"
#include "world/VisibleObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {
namespace {

// The background and the screen share their layout, so a repaint is a copy of rows; other layouts (and
// parts that leave either surface) go through SDL's blit.
int defaultBackgroundCopy(SDL_Surface* source, const SDL_Rect* from, SDL_Surface* target, SDL_Rect* to) {
    const bool sameLayout =
        source->format->format == target->format->format && source->format->BytesPerPixel == 2;
    const bool inside = from->x >= 0 && from->y >= 0 && from->x + from->w <= source->w &&
                        from->y + from->h <= source->h && to->x >= 0 && to->y >= 0 &&
                        to->x + from->w <= target->w && to->y + from->h <= target->h;
    if (!sameLayout || !inside || SDL_MUSTLOCK(source) || SDL_MUSTLOCK(target))
        return SDL_BlitSurface(source, from, target, to);
    const size_t bytes = size_t(from->w) * 2;
    const auto* in = static_cast<const uint8_t*>(source->pixels) + from->y * source->pitch + from->x * 2;
    auto* out = static_cast<uint8_t*>(target->pixels) + to->y * target->pitch + to->x * 2;
    for (int row = 0; row < from->h; ++row)
        std::memcpy(out + row * target->pitch, in + row * source->pitch, bytes);
    return 0;
}

SDL_Rect toSdl(const Rect& rect) {
    return SDL_Rect{rect.x0, rect.y0, rect.width(), rect.height()};
}

// Whether a sprite's scale leaves a frame to draw: a scale of 0 or less (or one that is no number at
// all, from a damaged saved game) shows nothing.
bool drawableScale(float scale) {
    return scale > 0.0f && std::isfinite(scale);
}

// The 16.16 value that draws a frame at a drawable scale. At full size and above only "not shrunk"
// matters (the frame is drawn one to one), and a larger value would run into the highlight byte.
uint32_t scaleValue(float scale) {
    return scale < 1.0f ? uint32_t(double(scale) * 65536.0) : kFullScale;
}

// Blends the pieces of one picture onto the screen row by row while the picture is being drawn into
// the composition surface, each row as soon as it is painted and still in the processor's cache,
// rather than all of them after the whole picture. A row is reported only once it is final, so
// each piece gets the same pixels either way. It is used only when no two pieces cover the same
// screen pixels: then the order in which the rows land makes no difference.
class PieceBlender {
public:
    static constexpr int32_t kMaxPieces = 16;

    // False (and nothing to finish) when the pieces are too many, may cover one another, or are of
    // surfaces that the blend leaves to SDL; they are then blended whole after the drawing.
    bool prepare(SDL_Surface* picture, SDL_Surface* screen, const DrawCommand* commands, int32_t count,
                 int32_t scrollX, int32_t scrollY) {
        if (count > kMaxPieces)
            return false;
        m_count = 0;
        for (int32_t c = 0; c < count; ++c) {
            const DrawCommand& command = commands[c];
            Piece piece;
            if (!PlanBlend(picture, toSdl(command.source), screen, command.destination.x0 - scrollX,
                           command.destination.y0 - scrollY, piece.area))
                return false;
            if (piece.area.width <= 0 || piece.area.height <= 0)
                continue;
            const Rect target = onScreen(piece.area);
            for (int32_t p = 0; p < m_count; ++p) {
                if (target.intersects(onScreen(m_pieces[size_t(p)].area)))
                    return false;
            }
            piece.nextRow = piece.area.sourceY;
            m_pieces[size_t(m_count++)] = piece;
        }
        if (SDL_LockSurface(screen) != 0)
            return false;
        m_picture = picture;
        m_screen = screen;
        return true;
    }

    RowSink sink() { return RowSink{&PieceBlender::rowDrawn, this}; }

    // Blends what the drawing did not report (rows it skipped or never reached), from the surface as
    // the drawing left it.
    void finish() {
        for (int32_t p = 0; p < m_count; ++p) {
            Piece& piece = m_pieces[size_t(p)];
            while (piece.nextRow < piece.area.sourceY + piece.area.height)
                blendRow(piece);
        }
        SDL_UnlockSurface(m_screen);
    }

private:
    struct Piece {
        BlendArea area;
        int32_t nextRow = 0; // the next source row of the piece to blend
    };

    static Rect onScreen(const BlendArea& area) {
        return Rect{area.x, area.y, area.x + area.width, area.y + area.height};
    }

    static void rowDrawn(void* context, int32_t row) {
        auto* self = static_cast<PieceBlender*>(context);
        for (int32_t p = 0; p < self->m_count; ++p) {
            Piece& piece = self->m_pieces[size_t(p)];
            // A piece goes on only from its next row; after a row it never saw, the rest of it waits
            // for finish().
            if (piece.nextRow == row && row < piece.area.sourceY + piece.area.height)
                self->blendRow(piece);
        }
    }

    void blendRow(Piece& piece) {
        const BlendArea& area = piece.area;
        const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(m_picture->pixels) +
                                                             ptrdiff_t(piece.nextRow) * m_picture->pitch) +
                           area.sourceX;
        auto* to =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(m_screen->pixels) +
                                        ptrdiff_t(area.y + piece.nextRow - area.sourceY) * m_screen->pitch) +
            area.x;
        BlendArgbRowOnto16(from, to, area.width, area.layout);
        ++piece.nextRow;
    }

    std::array<Piece, kMaxPieces> m_pieces;
    int32_t m_count = 0;
    SDL_Surface* m_picture = nullptr;
    SDL_Surface* m_screen = nullptr;
};

} // namespace

FrameComposer::FrameComposer(Screen& screen, FrameCache& cache, int32_t bufferCount)
    : m_screen(screen), m_cache(cache), m_bufferCount(bufferCount == 2 ? 2 : 1), m_buffer(m_bufferCount - 1),
      m_current(size_t(kCapacity)), m_commands(size_t(kCapacity)), m_backgroundCopy(defaultBackgroundCopy) {
    for (Buffer& buffer : m_buffers)
        buffer.states.resize(size_t(kCapacity));
    m_surface =
        SDL_CreateRGBSurface(0, kViewWidth, kViewHeight, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (m_surface)
        SDL_SetSurfaceBlendMode(m_surface, SDL_BLENDMODE_BLEND);
    m_presentRects.reserve(size_t(kCapacity));
}

FrameComposer::~FrameComposer() {
    SDL_FreeSurface(m_surface);
}

void FrameComposer::setBackgroundCopy(BackgroundCopy copy) {
    m_backgroundCopy = copy ? copy : defaultBackgroundCopy;
}

void FrameComposer::requestFullRedraw() {
    for (Buffer& buffer : m_buffers)
        buffer.fullRedraw = 1;
}

void FrameComposer::recordState(SceneObject& object, const Rect& view, ObjectState& state) const {
    state = ObjectState{};
    const ObjectKind kind = object.Kind();
    if (IsSpriteKind(kind)) {
        const auto& sprite = static_cast<const VisibleObject&>(object);
        if (!sprite.IsDrawn() || !sprite.hasFrame() || !drawableScale(sprite.scale()))
            return;
        // The picture is what the drawing writes: shrunk, the rows and columns that the accumulator
        // keeps (which can be one fewer than the rounded scaled size); at full size and above, the
        // frame one to one.
        state.source = Rect{0, 0, sprite.frameWidth(), sprite.frameHeight()};
        if (sprite.scale() < 1.0f) {
            const uint32_t value = scaleValue(sprite.scale());
            state.source =
                Rect{0, 0, ShrunkSize(sprite.frameWidth(), value), ShrunkSize(sprite.frameHeight(), value)};
        }
        state.destination = sprite.rect();
        state.frame = sprite.frameRef();
        state.colours = sprite.colours();
        state.scale = sprite.scale();
        state.depth = sprite.z();
    } else if (IsPanelKind(kind)) {
        const auto& panel = static_cast<const TextLabel&>(object);
        int32_t counter = 0;
        SDL_Surface* surface = panel.TextArea(counter, state.destination, state.source);
        if (!surface)
            return;
        state.panel = surface;
        state.panelValue = counter;
        state.scale = -1.0f;
        state.depth = panel.z();
    } else {
        return;
    }
    // Cut to the view's columns; the source follows the cut.
    state.clipped = state.destination;
    if (state.clipped.x0 < view.x0) {
        state.source.x0 += view.x0 - state.clipped.x0;
        state.clipped.x0 = view.x0;
    }
    if (state.clipped.x1 > view.x1) {
        state.source.x1 -= state.clipped.x1 - view.x1;
        state.clipped.x1 = view.x1;
    }
}

bool FrameComposer::addDirty(const Rect& rect) {
    if (!m_dirty.add(rect))
        m_overflow = true;
    return !m_overflow;
}

bool FrameComposer::addCommand(const ObjectState& state, Rect destination, const Rect& source,
                               int32_t index) {
    // A picture can be smaller than its rectangle (a frame drawn one to one in a rectangle scaled up,
    // or shrunk in an unscaled one): only its own pixels are shown, and only they are hit. It can
    // also be larger (a hero's rectangle takes the floor of its scaled size): only what fits the
    // rectangle is shown, since nothing outside it is ever repaired.
    destination.x1 = std::min(destination.x1, destination.x0 + source.width());
    destination.y1 = std::min(destination.y1, destination.y0 + source.height());
    if (destination.isEmpty())
        return true; // nothing of it is in view
    Rect shown = source;
    shown.x1 = shown.x0 + destination.width();
    shown.y1 = shown.y0 + destination.height();
    if (m_commandCount >= kCapacity) {
        m_overflow = true;
        return false;
    }
    DrawCommand& command = m_commands[size_t(m_commandCount++)];
    command.destination = destination;
    command.source = shown;
    command.frame = state.frame;
    command.panel = state.panel;
    command.colours = state.colours;
    command.panelValue = state.panelValue;
    command.scale = state.scale;
    command.depth = state.depth;
    command.index = index;
    return true;
}

void FrameComposer::shiftScreen(int32_t shift, const Rect& view) {
    SDL_Surface* screen = m_screen.surface();
    const int32_t kept = std::max(kViewWidth - std::abs(shift), 0);
    if (kept > 0 && SDL_LockSurface(screen) == 0) {
        for (int32_t y = 0; y < kViewHeight; ++y) {
            auto* row =
                reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen->pixels) + y * screen->pitch);
            if (shift > 0)
                std::memmove(row, row + shift, size_t(kept) * 2);
            else
                std::memmove(row - shift, row, size_t(kept) * 2);
        }
        SDL_UnlockSurface(screen);
    }
    // The strip that the move exposed, in background pixels.
    Rect strip = view;
    if (kept > 0) {
        if (shift > 0)
            strip.x0 = view.x1 - shift;
        else
            strip.x1 = view.x0 - shift;
    }
    addDirty(strip);
    m_shifted = true;
    m_stats.shift = shift;
    m_stats.copiedColumns = kept;
}

void FrameComposer::buildFullRedraw(const Rect& view, int32_t count) {
    m_dirty.clear();
    m_commandCount = 0;
    m_overflow = false;
    for (int32_t i = 0; i < count; ++i) {
        ObjectState& state = m_current[size_t(i)];
        if (state.hasPicture()) {
            addCommand(state, state.clipped, state.source, i);
            state.drawn = true;
        }
    }
    addDirty(view);
    m_recheck = true;
    m_stats.fullRedraw = true;
}

bool FrameComposer::buildChanges(const Buffer& buffer, int32_t count, int32_t pointerX, int32_t pointerY) {
    const ObjectState kNone{};
    ObjectState gone;
    const int32_t compared = std::max(count, buffer.stateCount);
    for (int32_t i = 0; i < compared && !m_overflow; ++i) {
        // An object that left the list counts as one that shows nothing now.
        ObjectState& now = i < count ? m_current[size_t(i)] : gone;
        const ObjectState& before = i < buffer.stateCount ? buffer.states[size_t(i)] : kNone;
        if (now.hasPicture() && !before.hasPicture()) {
            addCommand(now, now.clipped, now.source, i);
            addDirty(now.clipped);
            now.drawn = true;
            if (i == 0 || now.depth == 3)
                m_recheck = true;
        } else if (now.hasPicture()) {
            const bool moved = now.destination != before.destination;
            if (moved || !now.samePicture(before)) {
                addDirty(before.clipped);
                addDirty(now.clipped);
                addCommand(now, now.clipped, now.source, i);
                now.drawn = true;
                if (i == 0 && moved)
                    m_recheck = true;
            }
        } else if (before.hasPicture()) {
            addDirty(before.clipped);
            if (before.depth == 3)
                m_recheck = true;
        }
    }
    // The pointer is tested on what this frame draws: when a test is due while nothing under the
    // pointer changed (a panel came or went elsewhere), the pixels round it are drawn again, so that
    // the object resting under a still pointer is found again instead of lost.
    if (m_recheck && !m_overflow)
        addDirty(Rect{pointerX - 1, pointerY - 1, pointerX + 2, pointerY + 2});
    // Objects that did not change are drawn again where the dirty areas cross them.
    for (int32_t i = 0; i < count && !m_overflow; ++i) {
        const ObjectState& state = m_current[size_t(i)];
        if (!state.hasPicture() || state.drawn)
            continue;
        for (const Rect& dirty : m_dirty) {
            if (dirty.isEmpty() || !dirty.intersects(state.clipped))
                continue;
            const Rect piece = dirty.intersection(state.clipped);
            const Rect source =
                state.source.translated(piece.x0 - state.clipped.x0, piece.y0 - state.clipped.y0);
            // Cut to the picture: a piece past its pixels shows nothing of it.
            const Rect pieceSource =
                Rect{source.x0, source.y0, source.x0 + piece.width(), source.y0 + piece.height()}
                    .intersection(state.source);
            if (!addCommand(state, piece, pieceSource, i))
                break;
        }
    }
    return !m_overflow;
}

void FrameComposer::repaintBackground(const CompositionInput& input) {
    SDL_Surface* screen = m_screen.surface();
    const Rect screenArea{0, 0, kViewWidth, kViewHeight};
    const Rect backgroundArea =
        input.background ? Rect{0, 0, input.background->w, input.background->h} : Rect{};
    for (const Rect& dirty : m_dirty) {
        if (dirty.isEmpty())
            continue;
        const Rect onScreen = dirty.translated(-input.scrollX, -input.scrollY).intersection(screenArea);
        if (onScreen.isEmpty())
            continue;
        const Rect visible = onScreen.translated(input.scrollX, input.scrollY);
        const Rect covered = visible.intersection(backgroundArea);
        if (covered != visible) {
            // Where the background does not reach, the screen is black.
            SDL_Rect fill = toSdl(onScreen);
            SDL_FillRect(screen, &fill, 0);
        }
        if (covered.isEmpty())
            continue;
        SDL_Rect from = toSdl(covered);
        SDL_Rect to{covered.x0 - input.scrollX, covered.y0 - input.scrollY, 0, 0};
        if (m_backgroundCopy(input.background, &from, screen, &to) == -2) {
            // The surface's pixels were lost: decode the picture into it again and redraw everything.
            if (g_resources)
                g_resources->DecodeInto(input.backgroundName, input.background);
            requestFullRedraw();
        }
    }
}

int32_t FrameComposer::drawCommands(const CompositionInput& input, bool highlight) {
    SDL_Surface* screen = m_screen.surface();
    const int32_t mouseX = input.mouseX + input.scrollX;
    const int32_t mouseY = input.mouseY + input.scrollY;
    int32_t hit = -1;
    auto blit = [&](SDL_Surface* picture, const DrawCommand& command) {
        BlendArgbOnto16(picture, toSdl(command.source), screen, command.destination.x0 - input.scrollX,
                        command.destination.y0 - input.scrollY);
    };
    for (int32_t first = 0; first < m_commandCount;) {
        int32_t end = first + 1;
        // A picture is decoded once for the commands that show it at the same scale.
        while (end < m_commandCount && m_commands[size_t(end)].samePicture(m_commands[size_t(first)]) &&
               m_commands[size_t(end)].scale == m_commands[size_t(first)].scale)
            ++end;
        const DrawCommand& lead = m_commands[size_t(first)];
        if (lead.panel) {
            for (int32_t c = first; c < end; ++c)
                blit(lead.panel, m_commands[size_t(c)]);
            first = end;
            continue;
        }

        // A frame: decoded once into the composition surface, then blitted piece by piece.
        bool drawn = false;
        bool early = false; // the pieces were blended as the rows were drawn
        const FrameRecord* record = lead.frame.record();
        std::span<const uint16_t> codes = record ? m_cache.lookup(lead.frame) : std::span<const uint16_t>{};
        if (m_surface && !codes.empty() && lead.colours && SDL_LockSurface(m_surface) == 0) {
            auto* pixels = static_cast<uint32_t*>(m_surface->pixels);
            const ptrdiff_t pitch = m_surface->pitch / 4;
            const int32_t width = record->width();
            const int32_t height = record->height();
            const uint32_t scale = scaleValue(lead.scale);
            if (scale < kFullScale) {
                // Clear the border just past the shrunk picture, so nothing of a larger earlier frame
                // lines it.
                const int32_t w = ShrunkSize(width, scale);
                const int32_t h = ShrunkSize(height, scale);
                if (w >= 0 && w < kViewWidth) {
                    for (int32_t y = 0; y <= std::min(h, kViewHeight - 1); ++y)
                        pixels[y * pitch + w] = 0;
                }
                if (h >= 0 && h < kViewHeight)
                    std::fill_n(pixels + h * pitch, std::min(w + 1, kViewWidth), 0u);
            }
            uint32_t value = scale;
            if (highlight && lead.depth == 0)
                value |= kHighlightByte;
            // Only the part that the group's pieces show is drawn.
            DrawWindow window{kViewWidth, kViewHeight, 0, 0};
            for (int32_t c = first; c < end; ++c) {
                const Rect& piece = m_commands[size_t(c)].source;
                window.x0 = std::min(window.x0, piece.x0);
                window.y0 = std::min(window.y0, piece.y0);
                window.x1 = std::max(window.x1, piece.x1);
                window.y1 = std::max(window.y1, piece.y1);
            }
            window.x0 = std::max(window.x0, 0);
            window.y0 = std::max(window.y0, 0);
            window.x1 = std::min(window.x1, kViewWidth);
            window.y1 = std::min(window.y1, kViewHeight);
            PieceBlender blender;
            early = blender.prepare(m_surface, screen, &m_commands[size_t(first)], end - first, input.scrollX,
                                    input.scrollY);
            DrawFrame(codes, width, height, *lead.colours, value, m_shrinkPath, pixels, pitch, window,
                      early ? blender.sink() : RowSink{});
            if (early)
                blender.finish();
            if (m_recheck) {
                for (int32_t c = first; c < end; ++c) {
                    const DrawCommand& command = m_commands[size_t(c)];
                    if (command.index == 0 || command.depth == 2)
                        continue; // the cursor itself (object 0), and tools in the toolbar
                    const Rect& to = command.destination;
                    if (!(to.x0 < mouseX && mouseX < to.x1 && to.y0 < mouseY && mouseY < to.y1))
                        continue;
                    const int32_t sx = command.source.x0 + (mouseX - to.x0);
                    const int32_t sy = command.source.y0 + (mouseY - to.y0);
                    if (sx < 0 || sy < 0 || sx >= kViewWidth || sy >= kViewHeight)
                        continue;
                    if ((pixels[sy * pitch + sx] >> 24) > kHitAlpha)
                        hit = first;
                }
            }
            SDL_UnlockSurface(m_surface);
            drawn = true;
        }
        // A frame that cannot be decoded draws nothing rather than what the surface last held.
        if (drawn && !early) {
            for (int32_t c = first; c < end; ++c)
                blit(m_surface, m_commands[size_t(c)]);
        }
        first = end;
    }
    return hit;
}

int32_t FrameComposer::resolveHover(const CompositionInput& input, int32_t hitCommand) const {
    const int32_t count = std::min(input.count, kCapacity);
    int32_t best = -1;
    int64_t bestDepth = 100000;
    if (hitCommand >= 0) {
        const FrameRef& picture = m_commands[size_t(hitCommand)].frame;
        for (int32_t i = 0; i < count; ++i) {
            SceneObject* object = input.objects[i];
            if (!IsSpriteKind(object->Kind()))
                continue;
            const auto* sprite = static_cast<const VisibleObject*>(object);
            if (sprite->hasFrame() && sprite->frameRef() == picture) {
                best = i;
                bestDepth = sprite->z();
                break;
            }
        }
    }
    const int32_t mouseX = input.mouseX + input.scrollX;
    const int32_t mouseY = input.mouseY + input.scrollY;
    for (int32_t i = 0; i < count; ++i) {
        SceneObject* object = input.objects[i];
        const ObjectKind kind = object->Kind();
        if (kind != ObjectKind::ChoiceList && kind != ObjectKind::ActiveZone &&
            kind != ObjectKind::PassiveZone)
            continue;
        if (object->HitTest(mouseX, mouseY) && object->z() < bestDepth) {
            best = i;
            bestDepth = object->z();
        }
    }
    return best;
}

void FrameComposer::present(const CompositionInput& input) {
    // The camera is the source rectangle of the final picture; a new view redraws every buffer.
    if (input.camera && input.camera->step(input.now, m_screen))
        requestFullRedraw();
    if (m_bufferCount == 2 || m_shifted) {
        m_screen.flip();
        m_stats.flipped = true;
    } else {
        m_presentRects.clear();
        const Rect screenArea{0, 0, kViewWidth, kViewHeight};
        for (const Rect& dirty : m_dirty) {
            const Rect onScreen = dirty.translated(-input.scrollX, -input.scrollY).intersection(screenArea);
            if (!onScreen.isEmpty())
                m_presentRects.push_back(toSdl(onScreen));
        }
        m_screen.updateRects(m_presentRects);
        m_stats.presentedRects = int32_t(m_presentRects.size());
    }
    m_shifted = false;
}

std::optional<int32_t> FrameComposer::compose(const CompositionInput& input) {
    m_stats = FrameStats{};
    m_recheck = m_forceRecheck;
    m_forceRecheck = false;
    m_dirty.clear();
    m_commandCount = 0;
    m_overflow = false;
    m_buffer = (m_buffer + 1) % m_bufferCount;
    Buffer& buffer = m_buffers[size_t(m_buffer)];
    const Rect view{input.scrollX, input.scrollY, input.scrollX + kViewWidth, input.scrollY + kViewHeight};

    // This frame's states: each object brings itself up to date first.
    const int32_t count = std::clamp(input.count, 0, kCapacity);
    for (int32_t i = 0; i < count; ++i) {
        input.objects[i]->Refresh();
        recordState(*input.objects[i], view, m_current[size_t(i)]);
    }

    // A horizontal scroll moves what the buffer shows and exposes a strip.
    if (buffer.fullRedraw > 0) {
        buffer.lastScrollX = input.scrollX;
        buffer.lastScrollY = input.scrollY;
    }
    if (input.scrollX != buffer.lastScrollX)
        shiftScreen(input.scrollX - buffer.lastScrollX, view);

    if (buffer.fullRedraw > 0) {
        --buffer.fullRedraw;
        buildFullRedraw(view, count);
    } else if (!buildChanges(buffer, count, input.mouseX + input.scrollX, input.mouseY + input.scrollY)) {
        // More than the tables hold: draw everything instead.
        buildFullRedraw(view, count);
        m_stats.fellBack = true;
    }

    std::copy_n(m_current.begin(), count, buffer.states.begin());
    buffer.stateCount = count;
    buffer.lastScrollX = input.scrollX;
    buffer.lastScrollY = input.scrollY;

    // Back to front; equal depths in list order.
    std::stable_sort(m_commands.begin(), m_commands.begin() + m_commandCount,
                     [](const DrawCommand& a, const DrawCommand& b) {
                         return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
                     });
    m_stats.drawCommands = m_commandCount;

    repaintBackground(input);

    // The tool cursor is highlighted over an object whose cursor kind asks for it.
    bool highlight = false;
    if (input.toolCursorShown && input.previousHovered >= 0 && input.previousHovered < count)
        highlight = input.objects[input.previousHovered]->cursorFlag();
    const int32_t hit = drawCommands(input, highlight);

    std::optional<int32_t> hovered;
    if (m_recheck)
        hovered = resolveHover(input, hit);
    present(input);
    return hovered;
}

} // namespace qm
