#pragma once
// The value types a save file can hold: four built-in ones (bool, int,
// float, string) and the game's record types, each written and read by a
// type adapter registered for its C++ type.
//
//   struct Coin { bool held = false; int count = 0; };
//   class CoinAdapter : public SaveTypeAdapter<Coin> {
//   public:
//       std::string_view TypeName() const override { return "Coin"; }
//       void Write(const Coin& c, SaveFieldWriter& w) const override {
//           w.WriteBool(c.held); w.WriteInt(c.count);
//       }
//       void Read(SaveFieldReader& r, Coin& c) const override {
//           c.held = r.ReadBool(); c.count = r.ReadInt();
//       }
//   };
//   static const SaveTypeRegistration<Coin, CoinAdapter> coinSaveType;
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>

#include "platform/save_codec.h"

namespace keld {

// Writes and reads the fields of one record type, back to back, with no
// framing of their own. The type hash of its records comes from TypeName().
template <typename T>
class SaveTypeAdapter {
public:
    static_assert(std::is_default_constructible_v<T>, "saved record types are default-constructible");
    virtual ~SaveTypeAdapter() = default;

    virtual std::string_view TypeName() const = 0;
    virtual void Write(const T& value, SaveFieldWriter& writer) const = 0;
    // Creates a new record and fills it with the next overload.
    virtual T Read(SaveFieldReader& reader) const {
        T value{};
        Read(reader, value);
        return value;
    }
    // Reads the fields into an existing record, overwriting only those.
    virtual void Read(SaveFieldReader& reader, T& into) const = 0;
};

// The built-in types are fixed; they cannot be registered.
template <typename T>
concept BuiltinSaveType =
    std::same_as<T, bool> || std::same_as<T, std::int32_t> || std::same_as<T, float> || std::same_as<T, std::string>;

// Adapters by C++ type. Registering a type again replaces its adapter.
class SaveTypeRegistry {
public:
    template <typename T>
    static void Register(std::unique_ptr<SaveTypeAdapter<T>> adapter) {
        static_assert(!BuiltinSaveType<T>, "built-in save types need no adapter");
        const std::string_view name = adapter->TypeName();
        add(std::type_index(typeid(T)), name, std::shared_ptr<const void>(std::move(adapter)));
    }

    template <typename T>
    static const SaveTypeAdapter<T>* Find() {
        return static_cast<const SaveTypeAdapter<T>*>(find(std::type_index(typeid(T))));
    }

    template <typename T>
    static void Unregister() {
        remove(std::type_index(typeid(T)));
    }

private:
    static void add(std::type_index type, std::string_view name, std::shared_ptr<const void> adapter);
    static const void* find(std::type_index type);
    static void remove(std::type_index type);
};

// Registers `Adapter` for `T` when the program starts: one line beside the
// adapter, at namespace scope.
template <typename T, typename Adapter>
struct SaveTypeRegistration {
    SaveTypeRegistration() { SaveTypeRegistry::Register<T>(std::make_unique<Adapter>()); }
};

namespace save_detail {

// How one value type is named, written and read, built-in or registered.
template <typename T>
struct Codec {
    const SaveTypeAdapter<T>* adapter = SaveTypeRegistry::Find<T>();

    bool available() const { return adapter != nullptr; }
    std::string_view name() const { return adapter ? adapter->TypeName() : std::string_view(); }
    std::uint32_t hash() const { return SaveTypeHash(name()); }
    void write(const T& value, SaveFieldWriter& writer) const { adapter->Write(value, writer); }
    T read(SaveFieldReader& reader) const { return adapter->Read(reader); }
    void readInto(SaveFieldReader& reader, T& into) const { adapter->Read(reader, into); }
};

template <typename T>
struct BuiltinCodec {
    bool available() const { return true; }
    std::uint32_t hash() const {
        constexpr std::uint32_t value = SaveTypeHashOfAscii(Codec<T>::kName);
        return value;
    }
    void readInto(SaveFieldReader& reader, T& into) const { into = static_cast<const Codec<T>&>(*this).read(reader); }
};

template <>
struct Codec<bool> : BuiltinCodec<bool> {
    static constexpr std::string_view kName = "System.Boolean";
    std::string_view name() const { return kName; }
    void write(bool value, SaveFieldWriter& writer) const { writer.WriteBool(value); }
    bool read(SaveFieldReader& reader) const { return reader.ReadBool(); }
};

template <>
struct Codec<std::int32_t> : BuiltinCodec<std::int32_t> {
    static constexpr std::string_view kName = "System.Int32";
    std::string_view name() const { return kName; }
    void write(std::int32_t value, SaveFieldWriter& writer) const { writer.WriteInt(value); }
    std::int32_t read(SaveFieldReader& reader) const { return reader.ReadInt(); }
};

template <>
struct Codec<float> : BuiltinCodec<float> {
    static constexpr std::string_view kName = "System.Single";
    std::string_view name() const { return kName; }
    void write(float value, SaveFieldWriter& writer) const { writer.WriteFloat(value); }
    float read(SaveFieldReader& reader) const { return reader.ReadFloat(); }
};

template <>
struct Codec<std::string> : BuiltinCodec<std::string> {
    static constexpr std::string_view kName = "System.String";
    std::string_view name() const { return kName; }
    void write(const std::string& value, SaveFieldWriter& writer) const { writer.WriteString(value); }
    std::string read(SaveFieldReader& reader) const { return reader.ReadString(); }
};

// A readable name of a C++ type for log lines.
std::string DescribeCppType(const std::type_info& type);

}  // namespace save_detail

}  // namespace keld
