#pragma once
// The byte encodings of save records: the type hash, the field writer and
// reader that type adapters use, and the framing of one tagged record.
//
// One record:
//   0x7E | varint tag byte count | tag (UTF-8) | int32 LE length |
//   [0x51 array / 0x53 list, collections only] | 0xFF | uint32 LE type hash |
//   value | 0x7B
// The length counts every byte after the length field, terminator included.
// The varint holds 7 bits per byte, low bits first, the high bit set when
// another byte follows; it never takes more than 5 bytes.
// Values: bool 1 byte (0 or 1); int 4 bytes LE two's complement; float
// 4 bytes IEEE 754 LE; string a varint byte count then the bytes. A
// collection is an int32 LE element count, then the elements back to back.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace keld {

namespace save_format {
inline constexpr std::uint8_t kMarker = 0x7E;
inline constexpr std::uint8_t kArrayKey = 0x51;
inline constexpr std::uint8_t kListKey = 0x53;
inline constexpr std::uint8_t kSettings = 0xFF;
inline constexpr std::uint8_t kTerminator = 0x7B;
inline constexpr std::size_t kMaxVarintBytes = 5;
}  // namespace save_format

// How a record's value is framed: one value, or a collection of them.
enum class SaveCollection : std::uint8_t { None = 0, Array = save_format::kArrayKey, List = save_format::kListKey };

// The hash stored with each record: SuperFastHash over the UTF-16 code units
// of the (element) type name, e.g. "System.Int32". The empty name hashes to 0.
std::uint32_t SaveTypeHash(std::string_view typeName);

namespace save_detail {
// SuperFastHash over `size` code units.
template <typename Unit>
constexpr std::uint32_t HashUnits(const Unit* units, std::size_t size) {
    if (size == 0) return 0;
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(units[i]));
    };
    std::uint32_t hash = static_cast<std::uint32_t>(size);
    std::size_t i = 0;
    for (; i + 1 < size; i += 2) {
        hash += unit(i);
        const std::uint32_t tmp = (unit(i + 1) << 11) ^ hash;
        hash = (hash << 16) ^ tmp;
        hash += hash >> 11;
    }
    if (i < size) {
        hash += unit(i);
        hash ^= hash << 11;
        hash += hash >> 17;
    }
    hash ^= hash << 3;
    hash += hash >> 5;
    hash ^= hash << 4;
    hash += hash >> 17;
    hash ^= hash << 25;
    hash += hash >> 6;
    return hash;
}
}  // namespace save_detail

// SaveTypeHash of a name of ASCII characters only (each one UTF-16 unit of
// its own value), worked out when the program is built.
constexpr std::uint32_t SaveTypeHashOfAscii(std::string_view typeName) {
    return save_detail::HashUnits(typeName.data(), typeName.size());
}

// Copies `size` bytes to `to`. Tags and texts are mostly short, so they are
// copied a word at a time (the last word overlapping the one before) rather
// than by a call.
[[gnu::always_inline]] inline void CopyShort(char* to, const char* from, std::size_t size) {
    if (size > 32) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        for (std::size_t i = 0; i + 8 < size; i += 8) std::memcpy(to + i, from + i, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    }
}

// Appends encoded fields to a byte buffer. A write that cannot be encoded (a
// string of 4 GiB or more) marks the writer failed; later writes are ignored.
class SaveFieldWriter {
public:
    SaveFieldWriter() = default;
    SaveFieldWriter(const SaveFieldWriter& other) { *this = other; }
    SaveFieldWriter& operator=(const SaveFieldWriter& other);
    SaveFieldWriter(SaveFieldWriter&& other) noexcept { *this = std::move(other); }
    SaveFieldWriter& operator=(SaveFieldWriter&& other) noexcept {
        buffer_ = std::move(other.buffer_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        ok_ = std::exchange(other.ok_, true);
        return *this;
    }

    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteInt(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    void WriteFloat(float value);
    void WriteString(std::string_view value) {
        if (value.size() > kMaxCount) Fail();
        if (!ok_) return;
        char* out = room(save_format::kMaxVarintBytes + value.size());
        out += PutVarint(out, static_cast<std::uint32_t>(value.size()));
        put(out, value);
    }

    void WriteByte(std::uint8_t value) {
        if (!ok_) return;
        *room(1) = static_cast<char>(value);
        ++size_;
    }
    void WriteUInt32(std::uint32_t value) {
        if (!ok_) return;
        PutUInt32(room(4), value);
        size_ += 4;
    }
    void WriteVarint(std::uint32_t value) {
        if (!ok_) return;
        size_ += PutVarint(room(save_format::kMaxVarintBytes), value);
    }
    void WriteBytes(std::string_view bytes) {
        if (ok_) put(room(bytes.size()), bytes);
    }

    // Record framing: BeginRecord writes everything up to the value and
    // returns the position of the length field; EndRecord writes the
    // terminator and fills in the length.
    std::size_t BeginRecord(std::string_view tag, SaveCollection collection, std::uint32_t typeHash) {
        if (tag.size() > kMaxCount) Fail();
        if (!ok_) return size_;
        // The marker, the tag's byte count and the tag; then the length
        // (filled in by EndRecord), the collection key, the settings byte
        // and the type hash.
        char* out = room(1 + save_format::kMaxVarintBytes + tag.size() + 4 + 1 + 1 + 4);
        char* at = out;
        *at++ = static_cast<char>(save_format::kMarker);
        at += PutVarint(at, static_cast<std::uint32_t>(tag.size()));
        CopyShort(at, tag.data(), tag.size());
        at += tag.size();
        const std::size_t lengthPosition = size_ + static_cast<std::size_t>(at - out);
        at += 4;
        if (collection != SaveCollection::None) *at++ = static_cast<char>(collection);
        *at++ = static_cast<char>(save_format::kSettings);
        PutUInt32(at, typeHash);
        at += 4;
        size_ += static_cast<std::size_t>(at - out);
        return lengthPosition;
    }
    // A whole record of one text value, the commonest kind: what
    // BeginRecord, WriteString and EndRecord write, and the same return.
    [[gnu::always_inline]] std::size_t TextRecord(std::string_view tag, std::uint32_t typeHash,
                                                  std::string_view value) {
        if (IsShortTextRecord(tag.size(), value.size())) return ShortTextRecord(tag, {}, typeHash, value);
        const std::size_t lengthPosition = BeginRecord(tag, SaveCollection::None, typeHash);
        WriteString(value);
        EndRecord(lengthPosition);
        return lengthPosition;
    }
    // True when a text record of this tag and text can be framed in one go
    // (each under 128 bytes, so that each count is one byte), by a writer
    // that has not failed.
    bool IsShortTextRecord(std::size_t tagSize, std::size_t valueSize) const {
        return ok_ && tagSize < 0x80 && valueSize < 0x80;
    }
    // TextRecord for such a record, whose tag is `head` followed by `tail`;
    // the two are copied from where they stand, not joined first. The
    // record's length is known before it is written.
    [[gnu::always_inline]] std::size_t ShortTextRecord(std::string_view head, std::string_view tail,
                                                       std::uint32_t typeHash, std::string_view value) {
        const std::size_t tagSize = head.size() + tail.size();
        // After the length: settings, type hash, the text's count, the text
        // and the terminator.
        const std::size_t length = 1 + 4 + 1 + value.size() + 1;
        const std::size_t total = 1 + 1 + tagSize + 4 + length;
        char* const out = room(total);
        out[0] = static_cast<char>(save_format::kMarker);
        out[1] = static_cast<char>(tagSize);
        CopyShort(out + 2, head.data(), head.size());
        CopyShort(out + 2 + head.size(), tail.data(), tail.size());
        char* at = out + 2 + tagSize;
        const std::size_t lengthPosition = size_ + 2 + tagSize;
        PutUInt32(at, static_cast<std::uint32_t>(length));
        at[4] = static_cast<char>(save_format::kSettings);
        PutUInt32(at + 5, typeHash);
        at[9] = static_cast<char>(value.size());
        CopyShort(at + 10, value.data(), value.size());
        at[10 + value.size()] = static_cast<char>(save_format::kTerminator);
        size_ += total;
        return lengthPosition;
    }
    void EndRecord(std::size_t lengthPosition) {
        WriteByte(save_format::kTerminator);
        if (!ok_) return;
        const std::size_t length = size_ - lengthPosition - 4;
        if (length > kMaxLength) {
            Fail();
            return;
        }
        PutUInt32(buffer_.get() + lengthPosition, static_cast<std::uint32_t>(length));
    }

    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }
    // Drops every byte from `size` on and clears a failure, for a buffer
    // that collects many records and gives up on the last one.
    void Truncate(std::size_t size) {
        if (size < size_) size_ = size;
        ok_ = true;
    }
    void Reserve(std::size_t capacity) {
        if (capacity > capacity_) grow(capacity);
    }
    std::size_t size() const { return size_; }
    std::string_view bytes() const { return {buffer_.get(), size_}; }
    // Hands the buffer over (size() bytes of it are written); the writer is
    // empty afterwards.
    std::unique_ptr<char[]> Release() {
        size_ = 0;
        capacity_ = 0;
        ok_ = true;
        return std::move(buffer_);
    }

private:
    static constexpr std::size_t kMaxCount = 0xFFFFFFFFu;  // a varint holds 32 bits
    static constexpr std::size_t kMaxLength = 0x7FFFFFFFu;  // an int32 length

    static std::size_t PutVarint(char* out, std::uint32_t value) {
        std::size_t n = 0;
        while (value >= 0x80) {
            out[n++] = static_cast<char>(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        out[n++] = static_cast<char>(static_cast<std::uint8_t>(value));
        return n;
    }
    static void PutUInt32(char* out, std::uint32_t value) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &value, 4);
        } else {
            for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }

    // Room for `count` more bytes at the end; the bytes count once written.
    char* room(std::size_t count) {
        if (capacity_ - size_ < count) grow(size_ + count);
        return buffer_.get() + size_;
    }
    // Copies `bytes` to `at`, within the room just made, and counts every
    // byte up to their end as written.
    void put(char* at, std::string_view bytes) {
        CopyShort(at, bytes.data(), bytes.size());
        size_ = static_cast<std::size_t>(at - buffer_.get()) + bytes.size();
    }
    void grow(std::size_t atLeast);

    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool ok_ = true;
};

// Reads encoded fields from a byte range, bounds-checked. A read past the end
// or of a malformed value marks the reader failed: it then returns defaults
// (false, 0, "") and consumes nothing more. Adapters may call Fail() for a
// value their type cannot hold.
class SaveFieldReader {
public:
    explicit SaveFieldReader(std::string_view bytes) : bytes_(bytes) {}

    bool ReadBool() {
        const std::uint8_t byte = ReadByte();
        if (byte > 1) ok_ = false;
        return ok_ && byte == 1;
    }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadUInt32()); }
    float ReadFloat();
    std::string ReadString() {
        const std::uint32_t length = ReadVarint();
        return std::string(ReadBytes(length));
    }

    std::uint8_t ReadByte() {
        if (!need(1)) return 0;
        return static_cast<std::uint8_t>(bytes_[position_++]);
    }
    std::uint32_t ReadUInt32() {
        if (!need(4)) return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[position_ + i])) << (8 * i);
        position_ += 4;
        return value;
    }
    std::uint32_t ReadVarint() {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < save_format::kMaxVarintBytes; ++i) {
            const std::uint8_t byte = ReadByte();
            if (!ok_) return 0;
            // The fifth byte may only carry the top 4 bits of a 32-bit value.
            if (i == save_format::kMaxVarintBytes - 1 && byte > 0x0F) break;
            value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0) return value;
        }
        ok_ = false;
        return 0;
    }
    std::string_view ReadBytes(std::size_t count) {
        if (!need(count)) return {};
        const std::string_view out(bytes_.data() + position_, count);
        position_ += count;
        return out;
    }

    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

private:
    bool need(std::size_t count) {
        if (ok_ && count <= remaining()) return true;
        ok_ = false;
        return false;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

}  // namespace keld
