/*
 * Holds the out-of-line parts of the save writer and reader: type-name hashing, buffer copying and
 * growth, and floats carried as the bits of a 32-bit integer.
 */
#include "platform/save_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/utf8.h"

namespace keld {

std::uint32_t SaveTypeHash(std::string_view typeName) {
    const std::u16string units = Utf8ToUtf16(typeName);
    return save_detail::HashUnits(units.data(), units.size());
}

// ---- SaveFieldWriter ----

SaveFieldWriter& SaveFieldWriter::operator=(const SaveFieldWriter& other) {
    if (this == &other) return *this;
    // Emptied first so that a grow copies none of the old bytes.
    size_ = 0;
    Reserve(other.size_);
    if (other.size_ > 0) std::memcpy(buffer_.get(), other.buffer_.get(), other.size_);
    size_ = other.size_;
    ok_ = other.ok_;
    return *this;
}

void SaveFieldWriter::WriteFloat(float value) { WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

void SaveFieldWriter::grow(std::size_t atLeast) {
    // Doubling keeps repeated appends cheap: from a capacity of 256, a need of 300 gives 512, but
    // 600 gives 600.
    std::size_t capacity = std::max<std::size_t>({atLeast, capacity_ * 2, 256});
    std::unique_ptr<char[]> buffer(new char[capacity]);
    if (size_ > 0) std::memcpy(buffer.get(), buffer_.get(), size_);
    buffer_ = std::move(buffer);
    capacity_ = capacity;
}

// ---- SaveFieldReader ----

float SaveFieldReader::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

}  // namespace keld
