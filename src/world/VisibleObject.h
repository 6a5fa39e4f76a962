#pragma once

#include "media/MultStream.h"
#include "world/SceneObject.h"

namespace qm {

class ColourTable;

// A sprite placed in the background (AddVisible), and the base of every sprite class. It shows one
// part of one frame of an animation resource; the animations hand it parts by name every frame.
// Scripts place it in centre coordinates: either its rectangle follows the part's own offsets, or,
// once placed, the part is centred on the anchor point.
class VisibleObject : public SceneObject {
public:
    static constexpr size_t kSpriteNameBytes = 256; // sprite names longer than 255 bytes are cut

    VisibleObject() = default;
    VisibleObject(const char* name, int32_t cursorKind, int32_t z, bool shown);

    bool IsDrawn() const override { return m_shown && m_onScreen; }
    void SetSprite(const char* name, int32_t frame, int32_t part) override;
    // Anchor form: the anchor becomes the centre-coordinate point (x, y) and the unscaled part is
    // centred on it. Nothing without a frame. Returns false.
    bool SetPosition(int32_t x, int32_t y) override;
    // Background sprite: takes the part's picture and offsets, and without a placement puts the
    // scaled part where its offsets say, in centre coordinates.
    void Refresh() override;
    // Rectangle test, strict on all four sides, for a shown object with a picture.
    bool HitTest(int32_t x, int32_t y) override;
    ObjectKind Kind() const override { return ObjectKind::Visible; }

    const char* spriteName() const { return m_spriteName; }
    int32_t frame() const { return m_frame; }
    int32_t part() const { return m_part; }
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    int32_t anchorX() const { return m_anchorX; }
    int32_t anchorY() const { return m_anchorY; }

    // The current part's picture: empty while the object has none.
    const FrameRef& frameRef() const { return m_frameRef; }
    bool hasFrame() const { return !m_frameRef.empty(); }
    int32_t frameWidth() const { return m_frameWidth; }   // pixels, never negative
    int32_t frameHeight() const { return m_frameHeight; } // pixels, never negative
    // The resource that holds the picture, and its colours; null while the object has no picture.
    MultStream* pixels() const { return m_pixels; }
    const ColourTable* colours() const;
    bool hasOffsets() const { return m_hasOffsets; }
    float offsetX() const { return m_offsetX; }
    float offsetY() const { return m_offsetY; }

protected:
    // One part of an animation resource, as a lookup by (frame, part) finds it.
    struct PartLookup {
        MultStream* stream = nullptr;
        FrameRef frame;
        int32_t width = 0;
        int32_t height = 0;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
    };
    // Looks the part up in the animation resource of the sprite's name (aliases followed; the offsets
    // are the part's own). False when there is no such resource or part.
    bool lookUpPart(PartLookup& found) const;
    void takePicture(const PartLookup& found);
    void dropPicture();
    // Refresh steps shared by the sprite classes: clears the picture and onScreen, then takes the
    // part's picture and offsets. Returns the part, or false when it stops early (hidden, missing
    // part, zero width: `keepOnZeroWidth` keeps the picture then, as screen sprites do).
    bool refreshPicture(PartLookup& found, bool keepOnZeroWidth);

    void transfer(RecordIo& io) override;

    char m_spriteName[kSpriteNameBytes] = {};
    int32_t m_frame = 0;
    int32_t m_part = 0;
    bool m_hasOffsets = false; // the offset pair of the current part
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_scale = 1.0f;
    FrameRef m_frameRef; // the part's frame descriptor
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    MultStream* m_pixels = nullptr; // borrowed from the resource store
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
};

} // namespace qm
