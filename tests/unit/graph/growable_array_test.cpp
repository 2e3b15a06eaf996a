/*
 * Exercises the list's growth, copying and clearing by checking count and capacity after each
 * operation. Growth keeps one slot free: capacity doubles as soon as an append would make the
 * count equal to it. Copies own their storage, which the nested Record type checks one level down.
 */
#include "graph/growable_array.h"

#include <gtest/gtest.h>

namespace {

// Holds a list inside a list element, so a shallow copy would show up as two records sharing one
// values buffer.
struct Record {
    int32_t id = 0;
    GrowableArray<float> values;
};

TEST(GrowableArray, GrowsWhenAnAppendWouldFillIt)
{
    // appends -> capacity after them
    const uint32_t expected[] = {2, 4, 4, 8, 8, 8, 8, 16};
    GrowableArray<int32_t> list;
    EXPECT_EQ(list.capacity(), 1u);
    EXPECT_EQ(list.count(), 0u);
    for (uint32_t n = 1; n <= 8; ++n) {
        list.append(static_cast<int32_t>(n * 10));
        EXPECT_EQ(list.capacity(), expected[n - 1]) << "after " << n << " appends";
        // Holds after each append: the count never reaches the capacity, so at 4 elements the
        // capacity is already 8.
        EXPECT_LT(list.count(), list.capacity());
    }
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(list[i], static_cast<int32_t>((i + 1) * 10));
}

TEST(GrowableArray, ConstructWithCount)
{
    GrowableArray<float> none(0);
    EXPECT_EQ(none.capacity(), 1u);
    EXPECT_EQ(none.count(), 0u);

    GrowableArray<float> three(3);
    EXPECT_EQ(three.capacity(), 3u);
    ASSERT_EQ(three.count(), 3u);
    for (float v : three)
        EXPECT_EQ(v, 0.0f);
    // The counted constructor leaves no spare slot, 3 of 3. The next append doubles the capacity
    // to 6 before the count becomes 4.
    three.append(1.0f);
    EXPECT_EQ(three.capacity(), 6u);
    EXPECT_EQ(three.count(), 4u);
}

TEST(GrowableArray, AssignKeepsLargerCapacityAndSelfAssignIsANoOp)
{
    GrowableArray<int32_t> small;
    for (int i = 0; i < 3; ++i)
        small.append(i + 1);
    GrowableArray<int32_t> big;
    big.reserve(16);
    big = small;
    // Assignment reuses a buffer that is big enough: the 16 stays although the source has a
    // capacity of 4.
    EXPECT_EQ(big.capacity(), 16u);
    ASSERT_EQ(big.count(), 3u);
    EXPECT_EQ(big[2], 3);

    GrowableArray<int32_t>& alias = small;
    small = alias;
    EXPECT_EQ(small.count(), 3u);
    EXPECT_EQ(small.capacity(), 4u);
    EXPECT_EQ(small[0], 1);
}

TEST(GrowableArray, ResetStartsAgainWithCapacityOne)
{
    GrowableArray<int32_t> list;
    for (int i = 0; i < 5; ++i)
        list.append(i);
    list.reset();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.capacity(), 1u);
}

TEST(GrowableArray, CopiesRecordsDeeply)
{
    GrowableArray<Record> records;
    Record r;
    r.id = 7;
    r.values.append(1.5f);
    r.values.append(2.5f);
    records.append(r);
    records.append(r);  // forces a reserve that copies the first record again

    GrowableArray<Record> copy(records);
    ASSERT_EQ(copy.count(), 2u);
    EXPECT_EQ(copy[1].id, 7);
    ASSERT_EQ(copy[1].values.count(), 2u);
    // Different begin pointers prove separate buffers, which equal values alone would not.
    EXPECT_NE(copy[1].values.begin(), records[1].values.begin());
    EXPECT_NE(records[0].values.begin(), records[1].values.begin());

    copy[1].values[0] = 99.0f;
    EXPECT_EQ(records[1].values[0], 1.5f);
    EXPECT_EQ(r.values[0], 1.5f);
}

TEST(GrowableArray, DefaultRecordHasAnEmptyNestedListOfCapacityOne)
{
    GrowableArray<Record> records;
    records.append(Record{});
    EXPECT_EQ(records[0].id, 0);
    EXPECT_EQ(records[0].values.count(), 0u);
    EXPECT_EQ(records[0].values.capacity(), 1u);
}

}  // namespace
