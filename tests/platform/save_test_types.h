#pragma once
// A record type for the save-file tests, shaped like the game's bag entries:
// its adapter stores two of its three fields.
#include <string>

#include "platform/save_types.h"

namespace keld::test {

struct SaveTestItem {
    bool held = false;
    int count = 0;
    std::string title = "authored";  // not stored
    bool operator==(const SaveTestItem&) const = default;
};

class SaveTestItemAdapter : public SaveTypeAdapter<SaveTestItem> {
public:
    std::string_view TypeName() const override { return "SaveTestItem"; }
    void Write(const SaveTestItem& item, SaveFieldWriter& writer) const override {
        writer.WriteBool(item.held);
        writer.WriteInt(item.count);
    }
    using SaveTypeAdapter<SaveTestItem>::Read;
    void Read(SaveFieldReader& reader, SaveTestItem& item) const override {
        item.held = reader.ReadBool();
        item.count = reader.ReadInt();
    }
};

inline const SaveTypeRegistration<SaveTestItem, SaveTestItemAdapter> kSaveTestItemType;

}  // namespace keld::test
