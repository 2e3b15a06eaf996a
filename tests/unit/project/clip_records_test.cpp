// Clip records: defaults and deep copies.
#include <gtest/gtest.h>

#include "clip_test_util.h"
#include "project/clip_records.h"

namespace {

// Pins down the value semantics of clip records: a new record is zeroed and its lists start empty
// with room for one entry, while a copy owns its own storage at the track, key and value levels.
// The tests compare buffer addresses as well as contents, then write through one copy and read
// another.
TEST(ClipRecords, DefaultsAreZeroWithEmptyListsOfCapacityOne)
{
    AnimationClip clip;
    EXPECT_EQ(clip.start, 0.0f);
    EXPECT_EQ(clip.duration, 0.0f);
    EXPECT_EQ(clip.interpolation, 0);
    EXPECT_EQ(clip.blend, 0);
    EXPECT_EQ(clip.tracks.count(), 0u);
    EXPECT_EQ(clip.tracks.capacity(), 1u);

    ClipTrack track;
    EXPECT_EQ(track.firstOutput, 0);
    EXPECT_EQ(track.componentCount, 0);
    EXPECT_EQ(track.keys.capacity(), 1u);

    ClipKey key;
    EXPECT_EQ(key.time, 0.0f);
    EXPECT_EQ(key.flags, 0);
    EXPECT_EQ(key.values.count(), 0u);
    EXPECT_EQ(key.values.capacity(), 1u);
}

TEST(ClipRecords, CopyingAClipCopiesTracksKeysAndValuesDeeply)
{
    // Only the middle row names flags (2), so a copy that dropped or shifted flags would differ
    // from its source at key 1.
    const ClipTrack track = makeTrack(3, 2, {{0.0f, {1, 2}}, {1.0f, {3, 4}, 2}, {2.0f, {5, 6}}});
    AnimationClip original = makeClip(9.0f, 8.0f, 4, 1, {track, track});

    AnimationClip copy = original;
    ASSERT_EQ(copy.tracks.count(), 2u);
    // Equal addresses would mean that both records share one buffer, which equal contents alone
    // could not reveal.
    EXPECT_NE(copy.tracks.begin(), original.tracks.begin());
    for (uint32_t t = 0; t < 2; ++t) {
        const ClipTrack& a = original.tracks[t];
        const ClipTrack& b = copy.tracks[t];
        EXPECT_EQ(b.firstOutput, 3);
        EXPECT_EQ(b.componentCount, 2);
        ASSERT_EQ(b.keys.count(), 3u);
        EXPECT_NE(b.keys.begin(), a.keys.begin());
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(b.keys[k].time, a.keys[k].time);
            EXPECT_EQ(b.keys[k].flags, a.keys[k].flags);
            EXPECT_NE(b.keys[k].values.begin(), a.keys[k].values.begin());
            EXPECT_EQ(b.keys[k].values[0], a.keys[k].values[0]);
            EXPECT_EQ(b.keys[k].values[1], a.keys[k].values[1]);
        }
    }

    // Changing the copy leaves the original alone.
    copy.tracks[0].keys[1].values[0] = 99.0f;
    copy.tracks[1].keys.append(ClipKey{});
    EXPECT_EQ(original.tracks[0].keys[1].values[0], 3.0f);
    EXPECT_EQ(original.tracks[1].keys.count(), 3u);
    EXPECT_EQ(copy.start, 9.0f);
    EXPECT_EQ(copy.interpolation, 4);
    EXPECT_EQ(copy.blend, 1);
}

TEST(ClipRecords, AppendedClipsAreIndependentRecords)
{
    GrowableArray<AnimationClip> clips;
    AnimationClip clip = makeClip(0.0f, 1.0f, 1, 0, {makeTrack(0, 1, {{0.0f, {1}}})});
    clips.append(clip);
    clips.append(clip);
    // The write must reach neither the other element nor the local record that both were appended
    // from, so the 1.0 built above has to survive in both.
    clips[0].tracks[0].keys[0].values[0] = 5.0f;
    EXPECT_EQ(clips[1].tracks[0].keys[0].values[0], 1.0f);
    EXPECT_EQ(clip.tracks[0].keys[0].values[0], 1.0f);
}

}  // namespace
