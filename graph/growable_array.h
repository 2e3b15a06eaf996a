// GrowableArray: the one list type of the show's data (node lists, uniform
// lists, clip records). It keeps an exact growth rule that the data layout
// relies on: capacity 1 when created, doubled whenever an append would fill
// it, so `count` < `capacity` holds after every append. Records are copied
// deeply, so no two records ever share a nested list.
// Not a general container: no erase, no shrink, no bounds checks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>

template <typename T>
class GrowableArray {
public:
    GrowableArray() { reserve(1); }

    // Room for max(n, 1) elements, of which the first n are in use (zeroed or
    // default records).
    explicit GrowableArray(uint32_t n)
    {
        reserve(std::max<uint32_t>(n, 1));
        count_ = n;
    }

    GrowableArray(const GrowableArray& other)
    {
        reserve(std::max<uint32_t>(other.count_, 1));
        *this = other;
    }

    GrowableArray& operator=(const GrowableArray& other)
    {
        if (data_ == other.data_)
            return *this;
        count_ = 0;
        reserve(other.count_);
        for (uint32_t i = 0; i < other.count_; ++i)
            append(other.data_[i]);
        return *this;
    }

    GrowableArray(GrowableArray&&) = delete;
    GrowableArray& operator=(GrowableArray&&) = delete;

    void reserve(uint32_t n)
    {
        if (capacity_ >= n)
            return;
        auto fresh = std::make_unique<T[]>(n);
        for (uint32_t i = 0; i < count_; ++i)
            fresh[i] = data_[i];
        data_ = std::move(fresh);
        capacity_ = n;
    }

    void append(const T& x)
    {
        if (count_ + 1 >= capacity_)
            reserve(2 * capacity_);
        data_[count_] = x;
        ++count_;
    }

    // Frees the storage and starts again with capacity 1.
    void reset()
    {
        data_.reset();
        count_ = 0;
        capacity_ = 0;
        reserve(1);
    }

    T& operator[](uint32_t i) { return data_[i]; }
    const T& operator[](uint32_t i) const { return data_[i]; }
    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + count_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + count_; }

private:
    std::unique_ptr<T[]> data_;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};
