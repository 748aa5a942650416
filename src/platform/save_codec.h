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
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Appends encoded fields to a byte buffer. A write that cannot be encoded (a
// string of 4 GiB or more) marks the writer failed; later writes are ignored.
class SaveFieldWriter {
public:
    void WriteBool(bool value);
    void WriteInt(std::int32_t value);
    void WriteFloat(float value);
    void WriteString(std::string_view value);

    void WriteByte(std::uint8_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteVarint(std::uint32_t value);
    void WriteBytes(std::string_view bytes);

    // Record framing: BeginRecord writes everything up to the value and
    // returns the position of the length field; EndRecord writes the
    // terminator and fills in the length.
    std::size_t BeginRecord(std::string_view tag, SaveCollection collection, std::uint32_t typeHash);
    void EndRecord(std::size_t lengthPosition);

    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }
    // Drops every byte from `size` on and clears a failure, for a buffer
    // that collects many records and gives up on the last one.
    void Truncate(std::size_t size) {
        if (size < bytes_.size()) bytes_.resize(size);
        ok_ = true;
    }
    void Reserve(std::size_t capacity) { bytes_.reserve(capacity); }
    std::size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    std::string TakeBytes() { return std::move(bytes_); }

private:
    std::string bytes_;
    bool ok_ = true;
};

// Reads encoded fields from a byte range, bounds-checked. A read past the end
// or of a malformed value marks the reader failed: it then returns defaults
// (false, 0, "") and consumes nothing more. Adapters may call Fail() for a
// value their type cannot hold.
class SaveFieldReader {
public:
    explicit SaveFieldReader(std::string_view bytes) : bytes_(bytes) {}

    bool ReadBool();
    std::int32_t ReadInt();
    float ReadFloat();
    std::string ReadString();

    std::uint8_t ReadByte();
    std::uint32_t ReadUInt32();
    std::uint32_t ReadVarint();
    std::string_view ReadBytes(std::size_t count);

    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

private:
    bool need(std::size_t count);

    std::string_view bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

}  // namespace keld
