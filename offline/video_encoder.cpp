/*
 * Encodes RGBA pictures and optional 16-bit sound into one container file through FFmpeg. A
 * picture is converted to YUV, sent to the video encoder, and its finished packets go straight to
 * the muxer. Sound takes a longer way: it is read in blocks, resampled into a FIFO, cut into
 * frames of the codec's size and then encoded. Both paths end in the same send and drain steps and
 * share one packet and one muxer. The streams must be set up before the header is written, and
 * finish() must flush both encoders before the trailer.
 */
#include "offline/video_encoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kSoundRate = 44100;
// Input sound is converted in blocks of this many frames.
constexpr size_t kSoundBlock = 4096;

// What differs between the containers. An audioBitRate of 0 means that openAudio leaves the
// codec's bit rate alone, as for FLAC, which is lossless.
struct ContainerCodecs {
    const char* muxer;
    const char* video;
    const char* audio;
    int maxCrf;      // the video codec's CRF range is 0..maxCrf
    int audioRate;   // Opus runs at 48 kHz only
    int64_t audioBitRate;
};

ContainerCodecs codecsFor(VideoContainer container)
{
    switch (container) {
    case VideoContainer::Mkv:
        return {"matroska", "libx264", "flac", 51, kSoundRate, 0};
    case VideoContainer::Webm:
        return {"webm", "libvpx-vp9", "libopus", 63, 48000, 160000};
    case VideoContainer::Mp4:
        // Leaves the switch for the return below, which therefore also serves a value outside the
        // enumeration.
        break;
    }
    return {"mp4", "libx264", "aac", 51, kSoundRate, 192000};
}

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

// These deleters let unique_ptr own FFmpeg objects. The functions that take a pointer's address
// set it to null, which here only touches the deleter's own parameter.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

}  // namespace

int crfForQuality(VideoContainer container, int quality)
{
    const int q = std::clamp(quality, 0, 100);
    // CRF runs against quality: 100 gives 0 and 0 gives maxCrf. For MP4, quality 65 gives 35 * 51
    // / 100 = 17.85, rounded to 18; for WebM it gives 22.05, rounded to 22.
    return static_cast<int>(std::lround((100 - q) * codecsFor(container).maxCrf / 100.0));
}

// Holds everything one encoding needs, so that a create() that fails halfway cleans up by dropping
// it. The two stream pointers belong to `format` and are not freed on their own.
struct VideoEncoder::State {
    AVFormatContext* format = nullptr;
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};

    AVStream* videoStream = nullptr;
    std::unique_ptr<AVCodecContext, CodecContextFree> video;
    std::unique_ptr<AVFrame, FrameFree> picture{av_frame_alloc()};
    std::unique_ptr<SwsContext, SwsFree> scaler;
    // Pictures accepted so far, which is also the next picture's timestamp. finish() compares it
    // with picturesOut, the video packets passed to the muxer.
    int64_t picturesIn = 0;
    int64_t picturesOut = 0;
    double fps = 0;

    VideoSound sound;
    AVStream* audioStream = nullptr;
    std::unique_ptr<AVCodecContext, CodecContextFree> audio;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    std::unique_ptr<AVFrame, FrameFree> soundFrame{av_frame_alloc()};
    std::vector<int16_t> soundIn;
    // Resampler output: an array of plane pointers whose samples all sit in one allocation at
    // converted[0]. Releasing it therefore takes two steps, samples first and then the array.
    uint8_t** converted = nullptr;
    int convertedCapacity = 0;
    uint64_t soundFed = 0;     // input frames handed to the resampler
    int64_t soundPts = 0;      // output samples handed to the encoder
    int64_t soundPtsShift = 0;  // added to soundPts (see openAudio)

    ~State()
    {
        if (converted)
            av_freep(&converted[0]);
        av_freep(&converted);
        if (format) {
            // After a successful finish() the file is already closed and pb is null; this covers
            // the failed and abandoned cases.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Always returns false, so callers can fail in one statement. FFmpeg's text is appended only
    // for a negative code; 0 marks an error that has no FFmpeg code.
    bool fail(std::string* error, const std::string& what, int code)
    {
        *error = code < 0 ? what + " (" + avError(code) + ")" : what;
        return false;
    }

    // Moves every packet the encoder has ready into the file.
    bool drain(AVCodecContext* codec, AVStream* stream, std::string* error)
    {
        for (;;) {
            int ret = avcodec_receive_packet(codec, packet.get());
            // EAGAIN means the encoder wants more input first, and EOF that a flush has handed out
            // its last packet. Both end the loop as success.
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return true;
            if (ret < 0)
                return fail(error, "cannot encode", ret);
            // Writing the header may change the stream's time base, so timestamps are converted
            // for each packet. At 30 fps, picture 3 has time 3 in units of 1/30, which becomes 100
            // in Matroska's milliseconds.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (stream == videoStream)
                ++picturesOut;
            // The muxer takes over the packet's data and leaves the packet blank, so the same one
            // can receive the next.
            ret = av_interleaved_write_frame(format, packet.get());
            if (ret < 0)
                return fail(error, "cannot write", ret);
        }
    }

    // A null frame tells the encoder that no more input follows, and the drain then runs to its
    // end. Draining after every frame keeps the encoder from refusing the next one because its
    // output was not collected.
    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* error)
    {
        const int ret = avcodec_send_frame(codec, frame);
        if (ret < 0)
            return fail(error, "cannot encode", ret);
        return drain(codec, stream, error);
    }

    // Encodes whole codec frames from the FIFO; at the end also the rest,
    // padded with silence where the codec wants full frames.
    bool encodeFifo(bool atEnd, std::string* error)
    {
        // A frame_size of 0 means that the codec accepts any length, so 1024 is then just a
        // convenient size.
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        const bool smallLast = (audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
        // Less than a full frame stays in the FIFO for the next call unless the sound is ending.
        // With frames of 1024 and 300 samples left at the end, the last frame holds either 300
        // samples or those 300 and 724 of silence.
        while (av_audio_fifo_size(fifo.get()) >= frameSize || (atEnd && av_audio_fifo_size(fifo.get()) > 0)) {
            const int available = std::min(av_audio_fifo_size(fifo.get()), frameSize);
            const int samples = smallLast ? available : frameSize;
            AVFrame* frame = soundFrame.get();
            // The encoder may still hold a reference to the previous buffer, so every frame gets a
            // new one. Unreferencing also resets the fields, which is why they are all set again.
            av_frame_unref(frame);
            frame->nb_samples = samples;
            frame->format = audio->sample_fmt;
            frame->sample_rate = audio->sample_rate;
            if (int ret = av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout); ret < 0)
                return fail(error, "cannot encode the sound", ret);
            if (int ret = av_frame_get_buffer(frame, 0); ret < 0)
                return fail(error, "cannot encode the sound", ret);
            if (samples > available)
                av_samples_set_silence(frame->extended_data, available, samples - available,
                                       audio->ch_layout.nb_channels, audio->sample_fmt);
            if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->extended_data), available) != available)
                return fail(error, "cannot encode the sound", 0);
            // The codec's time base is one sample, so a running sample count serves as the
            // timestamp. The shift stays out of soundPts itself.
            frame->pts = soundPts + soundPtsShift;
            soundPts += samples;
            if (!send(audio.get(), audioStream, frame, error))
                return false;
        }
        return true;
    }

    // Resamples `count` input frames (none: the resampler's tail) into the FIFO.
    bool convert(const int16_t* input, int count, std::string* error)
    {
        // An upper bound that includes samples the resampler still holds back, so the output is
        // never cut short. The buffer only grows, and most calls reuse it.
        const int room = swr_get_out_samples(resampler.get(), count);
        if (room < 0)
            return fail(error, "cannot convert the sound", room);
        if (room > convertedCapacity) {
            if (converted)
                av_freep(&converted[0]);
            av_freep(&converted);
            if (int ret = av_samples_alloc_array_and_samples(&converted, nullptr, audio->ch_layout.nb_channels, room,
                                                             audio->sample_fmt, 0);
                ret < 0)
                return fail(error, "cannot convert the sound", ret);
            convertedCapacity = room;
        }
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(input)};
        // A null input makes the resampler give out its held-back samples; an array holding a null
        // pointer would not be the same request.
        const int got = swr_convert(resampler.get(), converted, room, input ? in : nullptr, count);
        if (got < 0)
            return fail(error, "cannot convert the sound", got);
        if (got > 0 && av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(converted), got) != got)
            return fail(error, "cannot convert the sound", 0);
        return true;
    }

    // Encodes the input sound up to frame `until` (clipped to its length).
    bool feedSound(uint64_t until, std::string* error)
    {
        until = std::min(until, sound.frames);
        while (soundFed < until) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(until - soundFed, kSoundBlock));
            soundIn.resize(count * static_cast<size_t>(sound.channels));
            sound.read(soundFed, count, soundIn.data());
            if (!convert(soundIn.data(), static_cast<int>(count), error))
                return false;
            soundFed += count;
            // Encoding after every block keeps the FIFO short, however long the sound is.
            if (!encodeFifo(false, error))
                return false;
        }
        return true;
    }

    // The input sound frame at the end of picture k (0-based, exclusive).
    uint64_t soundFrameAfterPicture(int64_t k) const
    {
        // Computed from the start of the video rather than by adding rounded picture lengths,
        // which would drift. At 24 fps a picture lasts 1837.5 sound frames, and the second one
        // ends at 3675.
        return static_cast<uint64_t>(std::llround(static_cast<double>(k + 1) / fps * kSoundRate));
    }

    bool openVideo(const VideoSettings& settings, const ContainerCodecs& codecs, std::string* error)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name(codecs.video);
        if (!codec)
            return fail(error, std::string("this FFmpeg has no ") + codecs.video + " encoder", 0);
        videoStream = avformat_new_stream(format, nullptr);
        video.reset(avcodec_alloc_context3(codec));
        if (!videoStream || !video)
            return fail(error, "out of memory", 0);
        // Turns the rate into a fraction, such as 29.97 into 2997/100. The time base is its
        // inverse, so one picture lasts one tick and its index is its timestamp.
        const AVRational rate = av_d2q(settings.fps, 1000000);
        video->width = settings.width;
        video->height = settings.height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->framerate = rate;
        video->time_base = av_inv_q(rate);
        video->sample_aspect_ratio = {1, 1};
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_BT709;
        video->colorspace = AVCOL_SPC_BT709;
        video->color_range = AVCOL_RANGE_MPEG;
        // Such containers keep the codec's setup data in their own header instead of in the
        // packets. The flag has to be set before the encoder is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set_int(video->priv_data, "crf", crfForQuality(settings.container, settings.quality), 0);
        if (codec->id == AV_CODEC_ID_VP9) {
            // Constant quality needs no bit-rate target; "good" at speed 4
            // keeps VP9 from taking longer than the drawing.
            video->bit_rate = 0;
            av_opt_set(video->priv_data, "deadline", "good", 0);
            av_opt_set_int(video->priv_data, "cpu-used", 4, 0);
            av_opt_set_int(video->priv_data, "row-mt", 1, 0);
        }
        if (int ret = avcodec_open2(video.get(), codec, nullptr); ret < 0)
            return fail(error, std::string("cannot open the ") + codecs.video + " encoder", ret);
        // Only an opened encoder has its final parameters and setup data, so the copy for the
        // muxer is made after avcodec_open2.
        if (int ret = avcodec_parameters_from_context(videoStream->codecpar, video.get()); ret < 0)
            return fail(error, "cannot set up the video stream", ret);
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = rate;
        videoStream->r_frame_rate = rate;

        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = settings.width;
        picture->height = settings.height;
        if (int ret = av_frame_get_buffer(picture.get(), 0); ret < 0)
            return fail(error, "out of memory", ret);
        // Source and target have the same size, so only the pixel format changes and the filter
        // acts on the chroma, which is halved in both directions.
        scaler.reset(sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width,
                                    settings.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                    nullptr, nullptr));
        if (!scaler)
            return fail(error, "cannot set up the colour conversion", 0);
        // Full-range RGB in, BT.709 limited-range YUV out, as the tags say.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // Brightness 0 and 1 << 16, which is 1.0 in 16.16 fixed point, for contrast and saturation
        // leave the picture's values unadjusted.
        sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        fps = settings.fps;
        return true;
    }

    bool openAudio(const ContainerCodecs& codecs, std::string* error)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name(codecs.audio);
        if (!codec)
            return fail(error, std::string("this FFmpeg has no ") + codecs.audio + " encoder", 0);
        audioStream = avformat_new_stream(format, nullptr);
        audio.reset(avcodec_alloc_context3(codec));
        if (!audioStream || !audio)
            return fail(error, "out of memory", 0);
        // Takes the first format the codec lists, which may be planar or floating point; the
        // resampler converts to whatever is chosen here.
        audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        audio->sample_rate = codecs.audioRate;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->time_base = {1, codecs.audioRate};
        if (codecs.audioBitRate > 0)
            audio->bit_rate = codecs.audioBitRate;
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (int ret = avcodec_open2(audio.get(), codec, nullptr); ret < 0)
            return fail(error, std::string("cannot open the ") + codecs.audio + " encoder", ret);
        // The codec's start-up delay (initial_padding) goes with the
        // parameters: the muxer records it for players to trim.
        if (int ret = avcodec_parameters_from_context(audioStream->codecpar, audio.get()); ret < 0)
            return fail(error, "cannot set up the sound stream", ret);
        audioStream->time_base = audio->time_base;
#if LIBAVFORMAT_VERSION_MAJOR < 60
        // This libavformat writes Opus's delay into Matroska as CodecDelay but
        // leaves the encoder's negative first timestamps to its general shift,
        // which moves every stream by the delay rounded up to a millisecond:
        // the pictures would start 7 ms after the sound. Starting the sound's
        // packets at zero keeps both at zero; players still trim the delay.
        if (codec->id == AV_CODEC_ID_OPUS)
            soundPtsShift = audio->initial_padding;
#endif

        AVChannelLayout inLayout;
        av_channel_layout_default(&inLayout, sound.channels);
        SwrContext* swr = nullptr;
        int ret = swr_alloc_set_opts2(&swr, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &inLayout,
                                      AV_SAMPLE_FMT_S16, kSoundRate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        // Ownership is taken before the result is tested, so a context that fails to initialise is
        // freed too. swr_init runs only if the allocation succeeded.
        resampler.reset(swr);
        if (ret < 0 || (ret = swr_init(resampler.get())) < 0)
            return fail(error, "cannot set up the sound conversion", ret);
        // The capacity of 16384 samples per channel is a starting size; av_audio_fifo_write
        // enlarges the FIFO when needed.
        fifo.reset(av_audio_fifo_alloc(audio->sample_fmt, audio->ch_layout.nb_channels, 4 * kSoundBlock));
        if (!fifo)
            return fail(error, "out of memory", 0);
        return true;
    }
};

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

VideoEncoder::~VideoEncoder() = default;

std::unique_ptr<VideoEncoder> VideoEncoder::create(const std::string& path, const VideoSettings& settings,
                                                   const VideoSound* sound, std::string* error)
{
    // Failures come back as one line of ours; FFmpeg's chatter only on request.
    av_log_set_level(settings.verbose ? AV_LOG_INFO : AV_LOG_QUIET);
    auto state = std::make_unique<State>();
    const ContainerCodecs codecs = codecsFor(settings.container);
    if (!state->packet || !state->picture || !state->soundFrame) {
        *error = "out of memory";
        return nullptr;
    }
    if (int ret = avformat_alloc_output_context2(&state->format, nullptr, codecs.muxer, path.c_str()); ret < 0) {
        state->fail(error, std::string("cannot set up the ") + codecs.muxer + " container", ret);
        return nullptr;
    }
    const bool withSound = sound && sound->channels > 0 && sound->read;
    // The copy includes the read function, so whatever that function refers to must stay alive
    // until the last addPicture() or finish().
    if (withSound)
        state->sound = *sound;
    // Both encoders are opened before the file is, so a missing codec leaves an existing file at
    // `path` untouched.
    if (!state->openVideo(settings, codecs, error) || (withSound && !state->openAudio(codecs, error)))
        return nullptr;
    if (int ret = avio_open(&state->format->pb, path.c_str(), AVIO_FLAG_WRITE); ret < 0) {
        state->fail(error, "cannot create " + path, ret);
        return nullptr;
    }
    // The header describes the streams, so all of them must exist with their parameters filled in
    // by now.
    if (int ret = avformat_write_header(state->format, nullptr); ret < 0) {
        state->fail(error, "cannot write to " + path, ret);
        return nullptr;
    }
    return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(state)));
}

bool VideoEncoder::addPicture(const RgbaImage& image, std::string* error)
{
    State& s = *state_;
    // The scaler was built for one size and would read past the pixels of a smaller image.
    if (image.width != s.video->width || image.height != s.video->height) {
        *error = "a picture of the wrong size";
        return false;
    }
    // The encoder may still refer to the last picture's buffer. In that case this gives the frame
    // a buffer of its own before new pixels are written.
    if (int ret = av_frame_make_writable(s.picture.get()); ret < 0)
        return s.fail(error, "out of memory", ret);
    const uint8_t* rows[1] = {image.pixels.data()};
    const int stride[1] = {image.width * 4};
    sws_scale(s.scaler.get(), rows, stride, 0, image.height, s.picture->data, s.picture->linesize);
    s.picture->pts = s.picturesIn;
    if (!s.send(s.video.get(), s.videoStream, s.picture.get(), error))
        return false;
    // picturesIn still holds this picture's 0-based index here, as soundFrameAfterPicture expects,
    // so the increment has to come afterwards.
    if (s.audio && !s.feedSound(s.soundFrameAfterPicture(s.picturesIn), error))
        return false;
    ++s.picturesIn;
    return true;
}

void VideoEncoder::endSoundAt(uint64_t frames)
{
    // Can only shorten the sound. What has already been fed stays in the file, and feedSound then
    // finds nothing left to do.
    state_->sound.frames = std::min(state_->sound.frames, frames);
}

// Call it once, after the last picture: the flush leaves the video encoder unable to take more.
bool VideoEncoder::finish(std::string* error)
{
    State& s = *state_;
    if (!s.send(s.video.get(), s.videoStream, nullptr, error))
        return false;
    if (s.audio) {
        // The order matters: the remaining input, then the resampler's tail, then the FIFO's
        // incomplete last frame, and only then the encoder's flush. Any other order would lose the
        // end of the sound.
        if (!s.feedSound(s.sound.frames, error) || !s.convert(nullptr, 0, error) || !s.encodeFifo(true, error) ||
            !s.send(s.audio.get(), s.audioStream, nullptr, error))
            return false;
    }
    if (s.picturesOut != s.picturesIn) {
        *error = "the encoder gave " + std::to_string(s.picturesOut) + " of " + std::to_string(s.picturesIn) +
                 " pictures";
        return false;
    }
    if (int ret = av_write_trailer(s.format); ret < 0)
        return s.fail(error, "cannot write", ret);
    // The last buffered bytes: a failure here would otherwise go unseen.
    avio_flush(s.format->pb);
    // avio_flush returns nothing, so its failure is read from the context's error field.
    if (s.format->pb->error < 0)
        return s.fail(error, "cannot write", s.format->pb->error);
    // Also sets pb to null, which keeps the destructor from closing the file again.
    if (int ret = avio_closep(&s.format->pb); ret < 0)
        return s.fail(error, "cannot close the file", ret);
    return true;
}
