#include "platform/save_codec.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/utf8.h"

namespace keld {

std::uint32_t SaveTypeHash(std::string_view typeName) {
    const std::u16string units = Utf8ToUtf16(typeName);
    if (units.empty()) return 0;
    std::uint32_t hash = static_cast<std::uint32_t>(units.size());
    std::size_t i = 0;
    for (; i + 1 < units.size(); i += 2) {
        hash += units[i];
        const std::uint32_t tmp = (static_cast<std::uint32_t>(units[i + 1]) << 11) ^ hash;
        hash = (hash << 16) ^ tmp;
        hash += hash >> 11;
    }
    if (i < units.size()) {
        hash += units[i];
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

// ---- SaveFieldWriter ----

void SaveFieldWriter::WriteByte(std::uint8_t value) {
    if (ok_) bytes_.push_back(static_cast<char>(value));
}

void SaveFieldWriter::WriteUInt32(std::uint32_t value) {
    if (!ok_) return;
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void SaveFieldWriter::WriteVarint(std::uint32_t value) {
    while (value >= 0x80) {
        WriteByte(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    WriteByte(static_cast<std::uint8_t>(value));
}

void SaveFieldWriter::WriteBytes(std::string_view bytes) {
    if (ok_) bytes_.append(bytes);
}

void SaveFieldWriter::WriteBool(bool value) { WriteByte(value ? 1 : 0); }

void SaveFieldWriter::WriteInt(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }

void SaveFieldWriter::WriteFloat(float value) { WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

void SaveFieldWriter::WriteString(std::string_view value) {
    if (value.size() > std::numeric_limits<std::uint32_t>::max()) {
        Fail();
        return;
    }
    WriteVarint(static_cast<std::uint32_t>(value.size()));
    WriteBytes(value);
}

std::size_t SaveFieldWriter::BeginRecord(std::string_view tag, SaveCollection collection,
                                         std::uint32_t typeHash) {
    WriteByte(save_format::kMarker);
    WriteString(tag);
    const std::size_t lengthPosition = bytes_.size();
    WriteUInt32(0);
    if (collection != SaveCollection::None) WriteByte(static_cast<std::uint8_t>(collection));
    WriteByte(save_format::kSettings);
    WriteUInt32(typeHash);
    return lengthPosition;
}

void SaveFieldWriter::EndRecord(std::size_t lengthPosition) {
    WriteByte(save_format::kTerminator);
    if (!ok_) return;
    const std::size_t length = bytes_.size() - lengthPosition - 4;
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail();
        return;
    }
    for (int i = 0; i < 4; ++i)
        bytes_[lengthPosition + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
}

// ---- SaveFieldReader ----

bool SaveFieldReader::need(std::size_t count) {
    if (ok_ && count <= remaining()) return true;
    ok_ = false;
    return false;
}

std::uint8_t SaveFieldReader::ReadByte() {
    if (!need(1)) return 0;
    return static_cast<std::uint8_t>(bytes_[position_++]);
}

std::uint32_t SaveFieldReader::ReadUInt32() {
    if (!need(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[position_ + i])) << (8 * i);
    position_ += 4;
    return value;
}

std::uint32_t SaveFieldReader::ReadVarint() {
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

std::string_view SaveFieldReader::ReadBytes(std::size_t count) {
    if (!need(count)) return {};
    const std::string_view out = bytes_.substr(position_, count);
    position_ += count;
    return out;
}

bool SaveFieldReader::ReadBool() {
    const std::uint8_t byte = ReadByte();
    if (byte > 1) ok_ = false;
    return ok_ && byte == 1;
}

std::int32_t SaveFieldReader::ReadInt() { return static_cast<std::int32_t>(ReadUInt32()); }

float SaveFieldReader::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

std::string SaveFieldReader::ReadString() {
    const std::uint32_t length = ReadVarint();
    return std::string(ReadBytes(length));
}

}  // namespace keld
