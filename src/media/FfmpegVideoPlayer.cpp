#include "media/FfmpegVideoPlayer.h"

#include "app/Runtime.h"
#include "media/FfmpegLog.h"
#include "media/SoundSystem.h"
#include "platform/FixedText.h"
#include "platform/GamePaths.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/YuvOverlay.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

extern "C" {
#include <libswscale/swscale.h>

#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace qm {
namespace {

bool isFullRange(AVPixelFormat format, AVColorRange range) {
    return range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
           format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}

bool isYuv(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0 && descriptor->nb_components >= 3;
}

// The matrix a media player shows a picture with: full range (JPEG) when the picture says so, else
// the colour space it names, else SDL's choice by picture height (BT.601 up to 576 lines, BT.709
// above), as players guess for pictures that name none. Pictures that the converter made from RGB
// are BT.601, the converter's own matrix.
SDL_YUV_CONVERSION_MODE conversionFor(AVPixelFormat format, AVColorRange range, AVColorSpace space) {
    if (!isYuv(format))
        return SDL_YUV_CONVERSION_BT601;
    if (isFullRange(format, range))
        return SDL_YUV_CONVERSION_JPEG;
    switch (space) {
    case AVCOL_SPC_BT709:
        return SDL_YUV_CONVERSION_BT709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SDL_YUV_CONVERSION_BT601;
    default:
        return SDL_YUV_CONVERSION_AUTOMATIC;
    }
}

// Copies `rows` rows of `bytes` bytes between planes of different pitches (a decoder's pitch may be
// negative, for pictures stored bottom row first).
void copyPlane(uint8_t* to, int toPitch, const uint8_t* from, int fromPitch, int bytes, int rows) {
    for (int row = 0; row < rows; ++row)
        std::memcpy(to + ptrdiff_t(row) * toPitch, from + ptrdiff_t(row) * fromPitch, size_t(bytes));
}

} // namespace

// The FFmpeg side of an open movie.
struct FfmpegVideoPlayer::Movie {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    SwsContext* converter = nullptr; // for pictures that are not 4:2:0 of the overlay's size

    ~Movie() {
        sws_freeContext(converter);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

// FFmpeg 5.1 knows every format and codec from the start; there is nothing to register.
FfmpegVideoPlayer::FfmpegVideoPlayer(Options options) : m_options(std::move(options)) {}

FfmpegVideoPlayer::~FfmpegVideoPlayer() = default;

bool FfmpegVideoPlayer::refuse(const char* reason) {
    LogVerbose("movie %s: %s", m_moviePath, reason);
    closeMovie();
    m_status = -1;
    return false;
}

void FfmpegVideoPlayer::closeMovie() {
    m_movie.reset();
}

bool FfmpegVideoPlayer::start(const char* movie, const char* sound, Screen& screen) {
    QuietenFfmpeg();
    closeMovie(); // one still open (its end not yet stepped) gives way
    m_status = 0;
    m_framesShown = -1;

    // The movie folder and the names.
    char folder[kInstallSettingCapacity];
    CopyToField(m_moviePath, sizeof m_moviePath, movie); // what a refusal names until the path is known
    if (ReadInstallSetting("CDDir", folder) != kSettingOk)
        return refuse("no CDDir setting");
    const std::string path = std::string(folder) + "\\" + movie;
    CopyToField(m_moviePath, sizeof m_moviePath, path);
    // A name cut to its field would name another file (or another sound): too long is refused.
    if (path.size() >= kNameBytes || std::strlen(sound) >= kNameBytes)
        return refuse("the movie path or the sound name is too long");
    CopyToField(m_soundName, sizeof m_soundName, sound);

    // Open the file and read its streams' parameters; the packets read for them are handed out
    // again, so the movie plays from its first packet.
    m_movie = std::make_unique<Movie>();
    Movie& open = *m_movie;
    const std::string file = ResolveGamePath(m_moviePath);
    int status = avformat_open_input(&open.format, file.c_str(), nullptr, nullptr);
    if (status < 0)
        return refuse(("cannot be opened (" + DescribeFfmpegError(status) + ")").c_str());
    avformat_find_stream_info(open.format, nullptr);

    // Stream 0 is the picture; a stream of sound anywhere refuses the movie.
    if (open.format->nb_streams == 0)
        return refuse("no streams");
    for (unsigned i = 0; i < open.format->nb_streams; ++i) {
        const AVCodecParameters* parameters = open.format->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
            return refuse("it has an audio stream; a movie's sound is a sound resource of its own");
        if (i > 0)
            open.format->streams[i]->discard = AVDISCARD_ALL; // other pictures, data: never read
    }
    AVStream* stream = open.format->streams[0];
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO)
        return refuse("its first stream is no video stream");
    m_width = parameters->width;
    m_height = parameters->height;
    if (m_width < 1 || m_height < 1)
        return refuse("its picture has no size");
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return refuse("it has no frame rate");
    const int64_t rateUnits = av_rescale(rate.num, kRateUnit, rate.den);
    if (rateUnits < 1 || rateUnits > std::numeric_limits<int32_t>::max())
        return refuse("its frame rate is out of range");
    m_frameRate = int32_t(rateUnits);
    m_framePeriodMs = 1000.0 / (m_frameRate * (1.0 / kRateUnit));
    m_displayRect = SDL_Rect{0, 0, Screen::kWidth, Screen::kHeight};

    // The decoder of stream 0. One thread: every packet gives its picture at once, and the
    // pictures are the same on every run.
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return refuse("no decoder for its video");
    open.decoder = avcodec_alloc_context3(codec);
    open.packet = av_packet_alloc();
    open.picture = av_frame_alloc();
    if (!open.decoder || !open.packet || !open.picture)
        return refuse("out of memory");
    if (avcodec_parameters_to_context(open.decoder, parameters) < 0)
        return refuse("the decoder takes no parameters");
    open.decoder->thread_count = 1;
    status = avcodec_open2(open.decoder, codec, nullptr);
    if (status < 0)
        return refuse(("the decoder cannot be opened (" + DescribeFfmpegError(status) + ")").c_str());

    // The overlay, made before the screen is cleared so that a refusal leaves the screen as it
    // was: kept from an earlier movie of the same size, else made anew.
    const SDL_YUV_CONVERSION_MODE conversion =
        conversionFor(AVPixelFormat(parameters->format), parameters->color_range, parameters->color_space);
    YuvOverlay* overlay = screen.overlay();
    if (!overlay || overlay->width() != m_width || overlay->height() != m_height || m_screen != &screen) {
        if (m_screen && m_screen != &screen)
            m_screen->closeOverlay();
        overlay = screen.openOverlay(m_width, m_height, conversion);
    } else if (!overlay->setConversion(conversion)) {
        overlay = nullptr;
    }
    m_screen = &screen;
    if (!overlay)
        return refuse(("no overlay of its size (" + std::string(SDL_GetError()) + ")").c_str());
    if (!m_options.hardwareOverlay) {
        m_displayRect =
            SDL_Rect{(Screen::kWidth - m_width) / 2, (Screen::kHeight - m_height) / 2, m_width, m_height};
    }

    // A black screen (both buffers of a flipping one); the last movie's picture goes too.
    screen.hideOverlay();
    SDL_FillRect(screen.surface(), nullptr, 0);
    screen.flip();
    SDL_FillRect(screen.surface(), nullptr, 0);

    // The sound, the movie's clock, at full volume.
    if (g_sound) {
        g_sound->play(m_soundName, false);
        g_sound->setVolume(m_soundName, 255);
    }
    LogVerbose("movie %s: %d x %d at %.4g frames a second, clock %s", m_moviePath, m_width, m_height,
               m_frameRate * (1.0 / kRateUnit), m_soundName);
    return true;
}

bool FfmpegVideoPlayer::end() {
    m_status = -1;
    closeMovie();
    return false;
}

bool FfmpegVideoPlayer::showNextFrame() {
    // The clock: gone (or never there), the movie is over.
    if (m_status < 0 || !m_movie)
        return end();
    const int32_t position = g_sound ? g_sound->position(m_soundName) : -1;
    if (position < 0)
        return end();

    // The frame that belongs to the sound's position, 100 ms ahead; not yet due: wait a little.
    const double due = std::floor((double(position) + kLeadMs) / m_framePeriodMs + 0.5);
    const int64_t target = due < double(std::numeric_limits<int32_t>::max())
                               ? int64_t(due)
                               : std::numeric_limits<int32_t>::max();
    if (m_framesShown >= target) {
        if (m_options.wait)
            m_options.wait(kWaitMs);
        return true;
    }

    // The next frame, or, when late, the missing ones unseen and on to the next key frame.
    if (m_framesShown < 0 || target == m_framesShown + 1) {
        if (!readPacket())
            return end();
        ++m_framesShown;
        decodePacket(Showing::Every);
    } else {
        for (int64_t missing = target - m_framesShown - 1; missing > 0; --missing) {
            if (!readPacket())
                return end();
            ++m_framesShown;
            decodePacket(Showing::None);
        }
        bool keyFrame = false;
        while (!keyFrame) {
            if (!readPacket())
                return end();
            ++m_framesShown;
            keyFrame = decodePacket(Showing::FromKeyFrame);
        }
    }
    av_packet_unref(m_movie->packet);
    return true;
}

// The next packet of the picture stream; false at the end of the file or on a read error.
bool FfmpegVideoPlayer::readPacket() {
    Movie& open = *m_movie;
    av_packet_unref(open.packet);
    while (av_read_frame(open.format, open.packet) >= 0) {
        if (open.packet->stream_index == 0)
            return true;
        av_packet_unref(open.packet);
    }
    return false;
}

bool FfmpegVideoPlayer::decodePacket(Showing showing) {
    Movie& open = *m_movie;
    // A packet the decoder refuses is dropped; the movie goes on with the next.
    if (avcodec_send_packet(open.decoder, open.packet) < 0)
        return false;
    bool shown = false;
    while (avcodec_receive_frame(open.decoder, open.picture) == 0) {
        if (showing == Showing::Every ||
            (showing == Showing::FromKeyFrame && (shown || open.picture->key_frame))) {
            showPicture();
            shown = true;
        }
        av_frame_unref(open.picture);
    }
    return shown;
}

// Copies the decoded picture into the overlay and shows the overlay in the display rectangle. A
// 4:2:0 picture of the overlay's size is copied plane by plane; any other (another pixel format,
// or a size other than the file announced) goes through the converter.
void FfmpegVideoPlayer::showPicture() {
    YuvOverlay* overlay = m_screen ? m_screen->overlay() : nullptr;
    if (!overlay)
        return;
    Movie& open = *m_movie;
    const AVFrame& picture = *open.picture;
    const auto format = AVPixelFormat(picture.format);
    if (picture.width < 1 || picture.height < 1 || !picture.data[0])
        return;
    const bool yuv = isYuv(format);
    const bool full = yuv && isFullRange(format, picture.color_range);
    overlay->setConversion(conversionFor(format, picture.color_range, picture.colorspace));

    const bool planar420 = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    if (planar420 && picture.width == overlay->width() && picture.height == overlay->height()) {
        // The decoder's first chroma plane is U, which YV12 keeps last.
        copyPlane(overlay->plane(YuvOverlay::kLuma), overlay->pitch(YuvOverlay::kLuma), picture.data[0],
                  picture.linesize[0], overlay->width(), overlay->height());
        copyPlane(overlay->plane(YuvOverlay::kU), overlay->pitch(YuvOverlay::kU), picture.data[1],
                  picture.linesize[1], overlay->chromaWidth(), overlay->chromaHeight());
        copyPlane(overlay->plane(YuvOverlay::kV), overlay->pitch(YuvOverlay::kV), picture.data[2],
                  picture.linesize[2], overlay->chromaWidth(), overlay->chromaHeight());
    } else {
        open.converter = sws_getCachedContext(open.converter, picture.width, picture.height, format,
                                              overlay->width(), overlay->height(), AV_PIX_FMT_YUV420P,
                                              SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!open.converter)
            return;
        // The range stays as the picture has it; the overlay's matrix says which it is.
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(open.converter, &inverse, &sourceRange, &table, &targetRange,
                                     &brightness, &contrast, &saturation) >= 0) {
            sws_setColorspaceDetails(open.converter, inverse, yuv ? full : sourceRange, table, full ? 1 : 0,
                                     brightness, contrast, saturation);
        }
        uint8_t* const planes[4] = {overlay->plane(YuvOverlay::kLuma), overlay->plane(YuvOverlay::kU),
                                    overlay->plane(YuvOverlay::kV), nullptr};
        const int pitches[4] = {overlay->pitch(YuvOverlay::kLuma), overlay->pitch(YuvOverlay::kU),
                                overlay->pitch(YuvOverlay::kV), 0};
        sws_scale(open.converter, picture.data, picture.linesize, 0, picture.height, planes, pitches);
    }
    overlay->upload();
    m_screen->displayOverlay(m_displayRect);
}

void FfmpegVideoPlayer::stop() {
    if (g_sound && m_soundName[0])
        g_sound->stop(m_soundName);
}

bool FfmpegVideoPlayer::isOpen() const {
    return m_screen && m_screen->overlay();
}

void FfmpegVideoPlayer::clearScreen() {
    if (!isOpen())
        return;
    SDL_FillRect(m_screen->surface(), nullptr, 0);
    m_screen->flip();
    SDL_FillRect(m_screen->surface(), nullptr, 0);
}

void FfmpegVideoPlayer::freeOverlay() {
    if (m_screen)
        m_screen->closeOverlay();
}

} // namespace qm
