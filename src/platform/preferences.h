#pragma once
// The preference store: named strings, ints and floats that outlive the
// program, kept in one file, "prefs.json" in the data folder.
//
// Each key holds one value of one type; setting a key with another type
// replaces it, and a read of the wrong type gives the default. The file is
// read when the store is first used (again whenever the data folder
// changes) and replaced atomically after every change, so a change is on
// disk when the call returns true. A file that cannot be parsed is kept as
// "prefs.json.corrupt-N" (a link or a copy; logged), the store starts from
// what could be read, and the file is replaced only by the atomic rename of
// a complete new one. A file that is there but cannot be read at all (its
// permissions, or a folder in its place) is never written over: the store
// goes on in memory only (logged). When a write fails, the change stays in
// memory, is logged, and the next change or Save() tries again.
#include <string>
#include <string_view>

namespace keld {

class PlayerPrefs {
public:
    static constexpr std::string_view kFileName = "prefs.json";

    // Each Set and Delete returns true when the store on disk holds the change.
    static bool SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static bool SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);

    static bool HasKey(std::string_view key);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();

    // Writes the store if a change has not reached the disk yet; true when
    // the disk is up to date.
    static bool Save();
    // Drops what is in memory; the next use reads the file again.
    static void Reload();
};

}  // namespace keld
