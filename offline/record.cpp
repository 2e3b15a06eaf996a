/*
 * Renders the show into a video file, with the stretch of music that belongs to its frames as the
 * sound. Everything is encoded under a partial name, and the target's name is touched only by the
 * rename after the video is closed. The order matters: check the target, load the music, create
 * the encoder, draw, finish, release the encoder, rename. A run stopped by a signal after at least
 * one frame goes through the same closing steps with shorter sound.
 */
#include "offline/record.h"

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "audio/music_loader.h"
#include "offline/capture_sound.h"
#include "offline/interruption.h"
#include "offline/modes.h"
#include "offline/video_encoder.h"
#include "platform/interrupt.h"

bool recordingAvailable()
{
    return true;
}

int runRecord(const Options& options)
{
    return runRecord(options, offlineSetupWithMusic(options));
}

// "show.mp4" becomes "show.mp4.partial" in the same directory, so the final rename stays within
// one file system. As the ending no longer tells the kind of video, the container is passed in the
// settings.
std::string partialRecordingName(const std::string& path)
{
    return path + ".partial";
}

int runRecord(const Options& options, const OfflineSetup& setup)
{
    const std::string& path = options.recordFile;
    // The command line has checked the name's kind of video and the size.
    const VideoContainer container = containerForFileName(path).value_or(VideoContainer::Mp4);
    const OfflinePlan plan = planOfflineRun(options);
    // With an error code these file calls report failure without throwing.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::fprintf(stderr, "RECORD: cannot create %s: it is a directory\n", path.c_str());
        return 1;
    }
    // An earlier video is replaced only when asked: a run cut short would
    // put a shorter one in its place.
    const bool earlier = std::filesystem::exists(path, ec);
    if (earlier && !options.overwrite) {
        std::fprintf(stderr, "RECORD: %s already exists; add --overwrite to replace it\n", path.c_str());
        return 1;
    }
    // Worded for messages sent before the rename; after a successful rename it no longer holds.
    const std::string untouched = earlier ? "the earlier " + path + " is as it was" : "no " + path + " written";

    // The sound callback refers to this buffer, so it is declared before the encoder and outlives
    // it.
    MusicBuffer music;
    std::string error;
    VideoSound sound;
    const SoundRange range = captureSoundRange(plan.start, plan.fps, plan.frames);
    if (LoadMusic(setup.introPath, setup.loopPath, music, error)) {
        sound.channels = music.channelCount;
        sound.frames = range.count;
        // The encoder counts from the start of the video, the music from its own: with range.first
        // at 96000, a request for frame 1024 copies from 97024.
        sound.read = [&music, range](uint64_t first, size_t count, int16_t* out) {
            copyPlayedFrames(music, range.first + first, count, out);
        };
    } else if (setup.musicExpected) {
        std::fprintf(stderr, "AUDIO: %s%s\n", error.c_str(), kNoRunWithoutItsMusic);
        return 2;
    } else {
        // `sound.read` stays empty here, which the closing messages use to tell a silent video.
        std::fprintf(stderr, "AUDIO: %s; recording without sound\n", error.c_str());
    }

    const std::string partial = partialRecordingName(path);
    VideoSettings settings;
    settings.container = container;
    settings.width = plan.width;
    settings.height = plan.height;
    settings.fps = plan.fps;
    settings.quality = options.quality.value_or(kDefaultVideoQuality);
    settings.verbose = options.verbose;
    std::unique_ptr<VideoEncoder> encoder =
        VideoEncoder::create(partial, settings, &sound, &error);
    if (!encoder) {
        // A failed start may already have made the file.
        std::filesystem::remove(partial, ec);
        std::fprintf(stderr, "RECORD: %s\n", error.c_str());
        return 1;
    }

    auto write = [&encoder](const RgbaImage& image, int64_t, std::string* why) {
        return encoder->addPicture(image, why);
    };
    // A second signal, while the frames are drawn or the video is closed,
    // gives up and leaves no file.
    onSecondInterrupt("RECORD", "the unfinished video discarded; " + untouched, partial);
    auto finishing = [&path](int64_t drawn) {
        // With no frame drawn there is no video to finish, so nothing is announced.
        if (drawn > 0)
            std::fprintf(stderr, "RECORD: %s: finishing %s with the %lld frames drawn; Ctrl-C again discards it\n",
                         interruptName(interruptSignal()), path.c_str(), static_cast<long long>(drawn));
    };
    int64_t done = 0;
    // `done` is needed even on failure, as it decides whether an interrupted video can be kept.
    int status = renderOnFixedClock(plan, setup, write, "RECORD", &done, {}, finishing);
    // Stopped by a signal: the video ends after the pictures done, with the
    // sound of exactly their range, closed as any other. With none done there
    // is no video to keep, and an earlier one stays.
    const bool interrupted = status != 0 && interruptSignal() != 0 && done < plan.frames;
    if (interrupted && done > 0) {
        // The encoder was given the sound of the whole plan. With 90 of 300 frames done at 60 fps,
        // it now ends after 1.5 s; status 0 then sends the run through the normal closing.
        encoder->endSoundAt(captureSoundRange(plan.start, plan.fps, done).count);
        status = 0;
    }
    if (status == 0 && !encoder->finish(&error)) {
        std::fprintf(stderr, "RECORD: %s at the end of the video\n", error.c_str());
        status = 1;
    }
    // Released before the file is renamed or removed, so the encoder is no longer at work on it.
    encoder.reset();
    if (status == 0) {
        // Replaces an earlier video in one step; if it fails, the partial file is removed below.
        std::filesystem::rename(partial, path, ec);
        if (ec) {
            std::fprintf(stderr, "RECORD: cannot name the video %s (%s)\n", path.c_str(), ec.message().c_str());
            status = 1;
        }
    }
    // Comes after the rename, since until then there is a partial file for a second signal to
    // discard.
    onSecondInterrupt({});
    if (status != 0) {
        std::filesystem::remove(partial, ec);
        if (interrupted && done == 0)
            return reportInterruption("RECORD", 0, plan.frames, untouched);
        return status;
    }
    // The video is complete and kept, yet the exit status is still the signal's, such as 130 for
    // SIGINT.
    if (interrupted)
        return reportInterruption("RECORD", done, plan.frames,
                                  path + " holds the " + std::to_string(done) + " frames done" +
                                      (sound.read ? " and their sound" : ""));
    std::fprintf(stderr, "RECORD: %lld frame%s of %dx%d%s written to %s\n", static_cast<long long>(plan.frames),
                 plan.frames == 1 ? "" : "s", plan.width, plan.height,
                 sound.read ? " with sound" : " without sound", path.c_str());
    return 0;
}
