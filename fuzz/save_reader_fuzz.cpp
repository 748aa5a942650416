// Parses arbitrary bytes as a save file, reads every tag as every type the
// package offers, and merges a record into it: nothing may crash, read out of
// bounds or leave a file that does not parse back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/save_file.h"

namespace {

// Shaped like the records of the seed files.
struct Item {
    bool held = false;
    int count = 0;
};

class ItemAdapter : public keld::SaveTypeAdapter<Item> {
public:
    std::string_view TypeName() const override { return "SaveTestItem"; }
    void Write(const Item& item, keld::SaveFieldWriter& writer) const override {
        writer.WriteBool(item.held);
        writer.WriteInt(item.count);
    }
    void Read(keld::SaveFieldReader& reader, Item& item) const override {
        item.held = reader.ReadBool();
        item.count = reader.ReadInt();
    }
};

const keld::SaveTypeRegistration<Item, ItemAdapter> itemType;

void readEveryWay(const keld::SaveReader& reader, const std::string& tag) {
    (void)reader.Load<bool>(tag);
    (void)reader.Load<int>(tag);
    (void)reader.Load<float>(tag);
    (void)reader.Load<std::string>(tag);
    (void)reader.Load<Item>(tag);
    Item into;
    (void)reader.LoadInto(tag, into);
    (void)reader.LoadArray<bool>(tag);
    (void)reader.LoadArray<int>(tag);
    (void)reader.LoadArray<float>(tag);
    (void)reader.LoadArray<std::string>(tag);
    (void)reader.LoadList<Item>(tag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto reader = keld::SaveReader::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    const auto tags = reader.Tags();
    for (const auto& tag : tags) readEveryWay(reader, tag);
    readEveryWay(reader, "UsingNewSaveMethod");

    // A commit over this content keeps every readable record and adds one.
    keld::SaveWriter writer("fuzz");
    writer.Write("fuzz-added", 1);
    if (!tags.empty()) writer.Write(tags.front(), std::string("replaced"));
    const auto merged = keld::SaveReader::FromBytes(writer.MergedWith(reader.image()), "merged");
    if (!merged.image()->complete() || merged.Load<int>("fuzz-added") != 1) std::abort();
    if (!tags.empty() && merged.Load<std::string>(tags.front()) != "replaced") std::abort();
    if (merged.Tags().size() != tags.size() + (reader.KeyExists("fuzz-added") ? 0 : 1)) std::abort();

    keld::ClearLog();
    return 0;
}
