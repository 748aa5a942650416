/*
 * Stores typed preference values in memory and mirrors them to one JSON file in the data folder.
 * The PlayerPrefs functions all go through the single Store, which loads the file at first use and
 * again when the data folder changes. Each change rewrites the whole file at once; if that fails,
 * the change stays in memory as pending and a later call tries again. A file that can be neither
 * read nor copied aside blocks writing, so its content is not lost.
 */
#include "platform/preferences.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/data_folder.h"
#include "platform/log.h"
#include "platform/utf8.h"

namespace keld {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Value = std::variant<int, float, std::string>;

// File layout: one member per key, holding an object with one member named
// after the value's type: {"QuarnishCoins": {"int": 35}, "teleport":
// {"string": "true"}, "volume": {"float": 0.5}}. Floats that JSON cannot
// hold are written as the strings "nan", "inf" and "-inf".
json encode(const Value& value) {
    if (const int* i = std::get_if<int>(&value)) return json{{"int", *i}};
    if (const std::string* s = std::get_if<std::string>(&value)) return json{{"string", *s}};
    const float f = std::get<float>(value);
    if (std::isnan(f)) return json{{"float", "nan"}};
    if (std::isinf(f)) return json{{"float", f > 0 ? "inf" : "-inf"}};
    // Widening to double is exact, so decode's cast back gives the same float: 0.1f is written as
    // about 0.10000000149 and reads back as 0.1f.
    return json{{"float", static_cast<double>(f)}};
}

// Gives nothing for an entry that does not fit the layout exactly, such as one with two members or
// an int holding 1.5; load then reports its key as unreadable.
std::optional<Value> decode(const json& entry) {
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    const auto member = entry.begin();
    const std::string& type = member.key();
    const json& value = member.value();
    if (type == "string" && value.is_string()) return Value(value.get<std::string>());
    if (type == "int" && value.is_number_integer()) {
        // The parser holds non-negative integers as unsigned and negative ones as signed, so each
        // kind has its own range check. Checking before the cast matters: 2147483648 is refused
        // here instead of wrapping to a negative int.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return Value(static_cast<int>(u));
        }
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return Value(static_cast<int>(i));
    }
    if (type == "float") {
        // Whole numbers count too, so a hand-written {"float": 1} loads as 1.0.
        if (value.is_number()) return Value(static_cast<float>(value.get<double>()));
        if (value == "nan") return Value(std::numeric_limits<float>::quiet_NaN());
        if (value == "inf") return Value(std::numeric_limits<float>::infinity());
        if (value == "-inf") return Value(-std::numeric_limits<float>::infinity());
    }
    return std::nullopt;
}

// Compares floats by their bits. With ==, a stored NaN would never equal itself and would be saved
// again at each set, while changing 0.0 to -0.0 would be taken for no change.
bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        return std::memcmp(f, &g, sizeof g) == 0;
    }
    return a == b;
}

class Store {
public:
    static Store& instance() {
        static Store store;
        return store;
    }

    // The pointer is good only until the key is erased or the store is cleared or reloaded, so
    // callers copy the value straight away.
    const Value* find(std::string_view key) {
        ensureLoaded();
        const auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

    // True means the value is also in the file. Texts are checked first because the JSON writer
    // throws on invalid UTF-8, and one such entry would then make every later save of the whole
    // store fail.
    bool set(std::string_view key, Value value) {
        if (!IsValidUtf8(key) || (std::holds_alternative<std::string>(value) &&
                                  !IsValidUtf8(std::get<std::string>(value)))) {
            LogError("Preferences: key " + quotedKey(key) + " not stored: keys and texts must be UTF-8");
            return false;
        }
        ensureLoaded();
        const auto it = values_.find(key);
        // An unchanged value costs no disk write, unless an earlier save failed; then even setting
        // the same value tries the save again.
        if (it != values_.end() && sameValue(it->second, value) && !dirty_) return true;
        if (it != values_.end())
            it->second = std::move(value);
        else
            values_.emplace(std::string(key), std::move(value));
        return changed();
    }

    bool erase(std::string_view key) {
        ensureLoaded();
        const auto it = values_.find(key);
        // Removing a missing key changes nothing, but a save still pending from before is tried
        // again.
        if (it == values_.end()) return !dirty_ || write();
        values_.erase(it);
        return changed();
    }

    bool clear() {
        ensureLoaded();
        values_.clear();
        return changed();
    }

    bool flush() {
        ensureLoaded();
        return !dirty_ || write();
    }

    // Forgets everything, pending changes included, so the next access loads from disk. Clearing
    // the block lets that load judge the file afresh.
    void drop() {
        loaded_ = false;
        dirty_ = false;
        blocked_ = false;
        values_.clear();
    }

private:
    static std::string quotedKey(std::string_view key) { return "\"" + std::string(key) + "\""; }

    fs::path path() const { return folder_ / std::string(PlayerPrefs::kFileName); }

    void ensureLoaded() {
        // Asked at every read: only a change of folder makes it (and loads).
        fs::path folder = DataFolderPath();
        if (loaded_ && folder == folder_) return;
        folder = DataFolder();
        if (loaded_ && dirty_)
            LogWarning("Preferences: the data folder changed before a change could be saved; the change is lost");
        // The old folder's values and block must go before load runs, or they would mix into the
        // new folder's store; folder_ must be set by then too, because path() is built from it.
        drop();
        folder_ = std::move(folder);
        loaded_ = true;
        load();
    }

    void load() {
        const fs::path file = path();
        std::error_code ec;
        // No file is the normal first run: the store is empty and the first change creates the
        // file. symlink_status does not follow links, so a link to a missing target is not
        // mistaken for an absent file.
        if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return;
        // Whatever stands there and cannot be read is never written over:
        // the store goes on in memory only.
        if (const auto kind = NotARegularFile(file)) {
            blocked_ = true;
            LogError("Preferences: " + file.string() + " is " + *kind +
                     ", not a file; it is left alone and changes are kept in memory only");
            return;
        }
        const auto text = ReadWholeFile(file);
        if (!text) {
            blocked_ = true;
            LogError("Preferences: " + file.string() +
                     " cannot be read; it is left as it is, the store starts empty and changes are kept in "
                     "memory only");
            return;
        }
        // With exceptions switched off, broken JSON comes back as a discarded value instead of
        // throwing.
        json document = json::parse(*text, nullptr, false);
        if (document.is_discarded() || !document.is_object()) {
            keepAside(file, "it is not a preference file");
            return;
        }
        // One bad entry does not cost the others: from {"a": {"int": 1}, "b": {"int": "x"}} a is
        // kept and b is listed in the log.
        std::vector<std::string> bad;
        for (const auto& [key, entry] : document.items()) {
            if (auto value = decode(entry))
                values_.emplace(key, std::move(*value));
            else
                bad.push_back(key);
        }
        if (bad.empty()) return;
        std::string list;
        for (const auto& key : bad) list += (list.empty() ? "" : ", ") + quotedKey(key);
        if (keepAside(file, "it holds unreadable values for " + list)) {
            // Writing the readable values now keeps the next start from reporting and copying the
            // same file again. Marked as pending first, so a failed write is retried later.
            dirty_ = true;
            write();
        }
    }

    // Keeps a copy of an unusable file under another name; the file itself
    // stays until a complete new one replaces it. When no copy can be made,
    // the store refuses to write, so the file is never overwritten.
    bool keepAside(const fs::path& file, const std::string& reason) {
        std::string error;
        const auto aside = KeepCopyAside(file, "corrupt", &error);
        if (!aside) {
            blocked_ = true;
            LogError("Preferences: " + file.string() + " is unreadable (" + reason + ") and no copy of it could be kept (" +
                     error + "); it is left as it is and changes will not be saved");
            return false;
        }
        LogError("Preferences: " + file.filename().string() + " is unreadable (" + reason + "); it was kept as " +
                 aside->filename().string() + " and the preferences start from what could be read");
        return true;
    }

    // Marks the change before writing, so that it stays pending when the write fails.
    bool changed() {
        dirty_ = true;
        return write();
    }

    // Writes all values, not just the changed one. The pending mark is cleared only after the file
    // has been replaced; each failure returns false and leaves the values in memory.
    bool write() {
        if (blocked_) {
            LogError("Preferences: not saved: the preference file could not be read, so it is not written over; "
                     "the change is kept in memory only");
            return false;
        }
        std::string text;
        try {
            json document = json::object();
            for (const auto& [key, value] : values_) document[key] = encode(value);
            text = document.dump(2) + "\n";
        } catch (const std::exception& e) {
            LogError(std::string("Preferences: not saved: ") + e.what());
            return false;
        }
        std::string error;
        std::error_code ec;
        fs::create_directories(folder_, ec);  // it may have been removed since it was loaded
        if (!WriteFileAtomically(path(), text, &error)) {
            LogError("Preferences: not saved (" + error + "); the change is kept until the next save");
            return false;
        }
        dirty_ = false;
        return true;
    }

    fs::path folder_;
    bool loaded_ = false;
    // Memory holds a change that the file does not have yet.
    bool dirty_ = false;
    // The file must not be written over; holds until drop.
    bool blocked_ = false;
    std::map<std::string, Value, std::less<>> values_;
};

// No conversion between types: a key stored as int 1 gives nothing when read as a float, so
// GetFloat returns its default although HasKey says true.
template <typename T>
std::optional<T> typed(std::string_view key) {
    const Value* value = Store::instance().find(key);
    if (!value) return std::nullopt;
    if (const T* v = std::get_if<T>(value)) return *v;
    return std::nullopt;
}

}  // namespace

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return Store::instance().set(key, Value(std::string(value)));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return typed<std::string>(key).value_or(std::string(defaultValue));
}

// A key has one value of one type, so setting an int over a stored text replaces the text.
bool PlayerPrefs::SetInt(std::string_view key, int value) { return Store::instance().set(key, Value(value)); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return typed<int>(key).value_or(defaultValue); }

bool PlayerPrefs::SetFloat(std::string_view key, float value) { return Store::instance().set(key, Value(value)); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return typed<float>(key).value_or(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) { return Store::instance().find(key) != nullptr; }

bool PlayerPrefs::DeleteKey(std::string_view key) { return Store::instance().erase(key); }

bool PlayerPrefs::DeleteAll() { return Store::instance().clear(); }

// Changes are written as they are made, so this has work only after a failed save; with nothing
// pending it returns true without touching the file.
bool PlayerPrefs::Save() { return Store::instance().flush(); }

void PlayerPrefs::Reload() { Store::instance().drop(); }

}  // namespace keld
