// Whole reads and writes through dos handles, for the library's own operations: a transfer that
// comes up short is a failure, never a partial success, and a failure says why.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "dos/Dos.h"

namespace library {

// Reads until `buffer` is full or the file ends, in as many calls as it takes: the number of
// bytes read, or the error of the read that failed.
inline dos::Result<size_t> readUpTo(dos::Dos& dos, dos::Handle handle, std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        size_t want = std::min<size_t>(buffer.size() - done, 0xFFFF);
        dos::Result<uint16_t> got = dos.read(handle, buffer.subspan(done, want));
        if (!got.ok()) return {done, got.error};
        if (got.value == 0) break;
        done += got.value;
    }
    return {done, dos::kOk};
}

// Reads all of `buffer`: kOk, the error of the read that failed, or kHandleEof when the file
// ends first.
inline dos::Error readWhole(dos::Dos& dos, dos::Handle handle, std::span<uint8_t> buffer) {
    dos::Result<size_t> got = readUpTo(dos, handle, buffer);
    if (!got.ok()) return got.error;
    return got.value == buffer.size() ? dos::kOk : dos::kHandleEof;
}

// Writes all of `data`: kOk, the error of the write that failed, or kDiskFull when a write fell
// short.
inline dos::Error writeWhole(dos::Dos& dos, dos::Handle handle, std::span<const uint8_t> data) {
    size_t done = 0;
    while (done < data.size()) {
        size_t want = std::min<size_t>(data.size() - done, 0xFFFF);
        dos::Result<uint16_t> put = dos.write(handle, data.subspan(done, want));
        if (!put.ok()) return put.error;
        if (put.value != want) return dos::kDiskFull;
        done += want;
    }
    return dos::kOk;
}

// Moves to `position` from the file's start: kOk, or the seek's error.
inline dos::Error moveTo(dos::Dos& dos, dos::Handle handle, uint32_t position) {
    if (position > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return dos::kSeekError;
    dos::Result<uint32_t> at =
        dos.seek(handle, static_cast<int32_t>(position), dos::SeekFrom::Start);
    if (!at.ok()) return at.error;
    return at.value == position ? dos::kOk : dos::kSeekError;
}

// Moves `count` bytes further on, in steps that a signed 32-bit offset can express.
inline dos::Error moveForward(dos::Dos& dos, dos::Handle handle, uint32_t count) {
    constexpr auto kStep = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    while (count > 0) {
        uint32_t step = std::min(count, kStep);
        dos::Result<uint32_t> at =
            dos.seek(handle, static_cast<int32_t>(step), dos::SeekFrom::Current);
        if (!at.ok()) return at.error;
        count -= step;
    }
    return dos::kOk;
}

}  // namespace library
