/*
 * Encodes small AVI movies with libavformat and libavcodec: each frame is a flat grey picture
 * whose luma tells its frame number, optionally followed by a stream of silence. MovieWriter owns
 * every libav object and frees them in its destructor, so each failing step only records a reason
 * through fail and returns false. write runs the required order: allocate the muxer, open the
 * encoders and their streams, open the file, write the header, encode and flush the frames, add
 * the silence, then write the trailer. WriteMovie uses one writer per call and copies its reason
 * out.
 */
#include "support/MovieFixtures.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace qm::test {
namespace {

constexpr int kFirstLuma = 40;
constexpr int kLumaStep = 8;
// Steps run from 40 up to 40 + 23 × 8 = 224; frame 24 returns to 40, so frame 25 has luma 48.
constexpr int kLumaSteps = 24; // 40 to 224, then round again

struct MovieWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    std::string error;

    // The libav free functions accept null and clear the pointer, so a writer that failed partway
    // cleans up the same way; the file is closed only if it was opened, then the context is freed.
    ~MovieWriter() {
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Always returns false so callers can write `return fail(...)`; a negative libav code appends
    // libav's text for it.
    bool fail(const std::string& what, int code = 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        if (code < 0)
            av_strerror(code, text, sizeof text);
        error = what + (code < 0 ? std::string(": ") + text : std::string());
        return false;
    }

    // Sends `frame` (null: the end) and writes what the encoder gives back.
    bool encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
        int status = avcodec_send_frame(encoder, frame);
        if (status < 0)
            return fail("the encoder refuses a frame", status);
        // Drains every packet the encoder has ready. Timestamps are moved from the encoder's time
        // base to the stream's, which the muxer may have changed when it wrote the header.
        while ((status = avcodec_receive_packet(encoder, packet)) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            status = av_interleaved_write_frame(format, packet);
            if (status < 0)
                return fail("the muxer refuses a packet", status);
        }
        // EAGAIN means the encoder wants more input and EOF follows a flush; both are success, any
        // other status is an error.
        return status == AVERROR(EAGAIN) || status == AVERROR_EOF ? true : fail("encoding", status);
    }

    bool openVideo(const MovieRecipe& recipe) {
        const bool jpeg = recipe.codec == MovieCodec::Mjpeg;
        const AVCodec* codec = avcodec_find_encoder(jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
        if (!codec)
            return fail("no encoder");
        video = avcodec_alloc_context3(codec);
        videoStream = avformat_new_stream(format, nullptr);
        if (!video || !videoStream)
            return fail("out of memory");
        video->width = recipe.width;
        video->height = recipe.height;
        video->time_base = AVRational{1, recipe.fps};
        video->framerate = AVRational{recipe.fps, 1};
        // Motion JPEG uses full-range 4:2:2, MPEG-4 limited-range 4:2:0.
        video->pix_fmt = jpeg ? AV_PIX_FMT_YUVJ422P : AV_PIX_FMT_YUV420P;
        video->color_range = jpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        video->gop_size = recipe.keyInterval;
        video->max_b_frames = 0;
        video->thread_count = 1;
        // A fine, fixed quantiser: flat pictures come back at their own brightness.
        video->flags |= AV_CODEC_FLAG_QSCALE;
        // Quantiser 2 for every frame, expressed in lambda units.
        video->global_quality = FF_QP2LAMBDA * 2;
        // Key frames only where the interval puts them, however much the pictures change.
        av_opt_set_int(video, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
        // Codec headers go in the stream parameters when the container asks for them.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int status = avcodec_open2(video, codec, nullptr);
        if (status < 0)
            return fail("the video encoder cannot be opened", status);
        // Stream settings are copied from the opened encoder before the header is written.
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        status = avcodec_parameters_from_context(videoStream->codecpar, video);
        return status < 0 ? fail("video parameters", status) : true;
    }

    bool openAudio() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!codec)
            return fail("no PCM encoder");
        audio = avcodec_alloc_context3(codec);
        audioStream = avformat_new_stream(format, nullptr);
        if (!audio || !audioStream)
            return fail("out of memory");
        // Mono, 16-bit, 22050 Hz; the time base counts samples.
        audio->sample_rate = 22050;
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&audio->ch_layout, 1);
        audio->time_base = AVRational{1, audio->sample_rate};
        int status = avcodec_open2(audio, codec, nullptr);
        if (status < 0)
            return fail("the audio encoder cannot be opened", status);
        audioStream->time_base = audio->time_base;
        status = avcodec_parameters_from_context(audioStream->codecpar, audio);
        return status < 0 ? fail("audio parameters", status) : true;
    }

    // Encodes one 1024-sample frame of zeros at time 0, then flushes the audio encoder.
    bool writeSilence() {
        AVFrame* samples = av_frame_alloc();
        if (!samples)
            return fail("out of memory");
        samples->format = audio->sample_fmt;
        samples->sample_rate = audio->sample_rate;
        samples->nb_samples = 1024;
        av_channel_layout_copy(&samples->ch_layout, &audio->ch_layout);
        bool ok = av_frame_get_buffer(samples, 0) >= 0;
        if (ok) {
            std::memset(samples->data[0], 0, size_t(samples->linesize[0]));
            samples->pts = 0;
            ok = encode(audio, audioStream, samples) && encode(audio, audioStream, nullptr);
        } else {
            fail("out of memory");
        }
        av_frame_free(&samples);
        return ok;
    }

    bool write(const std::string& path, const MovieRecipe& recipe) {
        int status = avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str());
        if (status < 0 || !format)
            return fail("no AVI muxer", status);
        packet = av_packet_alloc();
        picture = av_frame_alloc();
        if (!packet || !picture)
            return fail("out of memory");
        // The video stream is created first, and the audio stream only when the recipe asks for
        // it.
        if (!openVideo(recipe) || (recipe.withAudio && !openAudio()))
            return false;
        status = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (status < 0)
            return fail("cannot write " + path, status);
        status = avformat_write_header(format, nullptr);
        if (status < 0)
            return fail("the header", status);

        picture->format = video->pix_fmt;
        picture->width = recipe.width;
        picture->height = recipe.height;
        if (av_frame_get_buffer(picture, 0) < 0)
            return fail("out of memory");
        // 4:2:2 keeps full-height chroma, while 4:2:0 halves it, rounding up: height 47 gives 24
        // chroma rows.
        const int chromaHeight = recipe.codec == MovieCodec::Mjpeg ? recipe.height : (recipe.height + 1) / 2;
        for (int32_t frame = 0; frame < recipe.frames; ++frame) {
            // The encoder may still hold the previous frame's buffer, so the frame is made
            // writable before it is filled again.
            if (av_frame_make_writable(picture) < 0)
                return fail("out of memory");
            for (int y = 0; y < recipe.height; ++y)
                std::memset(picture->data[0] + ptrdiff_t(y) * picture->linesize[0], MovieFrameLuma(frame),
                            size_t(recipe.width));
            // Chroma 128 is neutral, so the picture is pure grey at the frame's luma.
            for (int plane = 1; plane <= 2; ++plane) {
                for (int y = 0; y < chromaHeight; ++y)
                    std::memset(picture->data[plane] + ptrdiff_t(y) * picture->linesize[plane], 128,
                                size_t(picture->linesize[plane]));
            }
            // The pts counts frames, matching the 1/fps time base.
            picture->pts = frame;
            if (!encode(video, videoStream, picture))
                return false;
        }
        // Flushing the encoder delivers its remaining packets before any audio is written.
        if (!encode(video, videoStream, nullptr))
            return false;
        if (recipe.withAudio && !writeSilence())
            return false;
        status = av_write_trailer(format);
        return status < 0 ? fail("the trailer", status) : true;
    }
};

} // namespace

uint8_t MovieFrameLuma(int32_t frame) {
    // The luma cycles every 24 frames: frame 3 gives 64, frame 27 also 64.
    return uint8_t(kFirstLuma + (frame % kLumaSteps) * kLumaStep);
}

int32_t MovieFrameOfLuma(int32_t luma) {
    // Gives the frame number within one cycle, rounded to the nearest step, so a luma that drifts
    // by up to 3 still maps back: 67 gives 27 / 8 = 3.375, which rounds to frame 3.
    return int32_t(std::lround(double(luma - kFirstLuma) / kLumaStep));
}

bool WriteMovie(const std::string& path, const MovieRecipe& recipe, std::string& error) {
    MovieWriter writer;
    const bool ok = writer.write(path, recipe);
    // The writer's reason is copied out whether or not the write succeeded.
    error = writer.error;
    return ok;
}

} // namespace qm::test
