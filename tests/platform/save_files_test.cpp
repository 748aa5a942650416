// Whole-file operations: names that stay inside the data folder, existence,
// deletion of one file and of every save file.
#include <gtest/gtest.h>

#include "platform/data_folder_fixture.h"
#include "platform/save_file.h"

namespace keld {
namespace {

class SaveFileNames : public test::DataFolderTest {};

TEST_F(SaveFileNames, NamesLeavingTheFolderAreRefused) {
    // A file beside the data folder that an escaping name would reach.
    const auto outside = folder().parent_path() / (folder().filename().string() + "-outside.txt");
    ASSERT_TRUE(WriteFileAtomically(outside, "keep", nullptr, false));
    // With this folder present, sub/Quarnel.txt would be a usable path, so its refusal comes from
    // the name and not from a missing folder.
    std::filesystem::create_directory(at("sub"));

    // The last name is 11 characters, a NUL and 4 more; without the length of 16 the string would
    // end at the NUL. a..b.txt is refused although its dots are no step to a parent folder.
    const std::string names[] = {
        "",
        ".",
        "..",
        "../" + outside.filename().string(),
        "sub/Quarnel.txt",
        "sub\\Quarnel.txt",
        outside.string(),
        "a..b.txt",
        std::string("Quarnel.txt\0.png", 16),
    };
    for (const auto& name : names) {
        SCOPED_TRACE("name \"" + name + "\"");
        ClearLog();
        EXPECT_FALSE(SaveFile::Save("t", 1, name));
        EXPECT_FALSE(SaveFile::FileExists(name));
        EXPECT_FALSE(SaveFile::KeyExists("t", name));
        EXPECT_FALSE(SaveFile::Load<int>("t", name));
        EXPECT_FALSE(SaveFile::DeleteFile(name));
        // The result of Write is not looked at; for a writer the refusal has to show at Commit.
        SaveWriter writer(name);
        writer.Write("t", 2);
        EXPECT_FALSE(writer.Commit());
        // Without this, the loop below would pass on an empty log.
        ASSERT_FALSE(LogLines().empty());
        for (const auto& line : LogLines()) {
            EXPECT_EQ(line.level, LogLevel::Error);
            EXPECT_NE(line.text.find("refused"), std::string::npos) << line.text;
        }
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(std::filesystem::is_empty(at("sub")));
    // The names included a relative and an absolute path to this file, so its old content shows
    // that neither saving nor deleting reached it.
    EXPECT_EQ(ReadWholeFile(outside), "keep");
    std::filesystem::remove(outside);
}

TEST_F(SaveFileNames, PlainNamesAreAccepted) {
    for (const std::string name : {"Quarnel.txt", "Tolvanir.txt", ".hidden", "no extension", "d\xC3\xA9j\xC3\xA0.txt"}) {
        EXPECT_TRUE(SaveFile::IsValidName(name)) << name;
        EXPECT_TRUE(SaveFile::Save("t", 1, name)) << name;
        EXPECT_TRUE(SaveFile::FileExists(name)) << name;
    }
    EXPECT_TRUE(LogLines().empty());
}

class SaveFileDelete : public test::DataFolderTest {};

TEST_F(SaveFileDelete, DeleteFileRemovesItAndItsCachedContent) {
    ASSERT_TRUE(SaveFile::Save("t", 1, "Quarnel.txt"));
    // Reading before the deletion gives the cache something to hold, so a stale entry would show
    // in the checks that follow.
    ASSERT_TRUE(SaveFile::KeyExists("t", "Quarnel.txt"));
    EXPECT_TRUE(SaveFile::DeleteFile("Quarnel.txt"));
    EXPECT_FALSE(SaveFile::FileExists("Quarnel.txt"));
    EXPECT_FALSE(SaveFile::KeyExists("t", "Quarnel.txt"));
    EXPECT_FALSE(SaveFile::Load<int>("t", "Quarnel.txt"));
    EXPECT_FALSE(SaveFile::DeleteFile("Quarnel.txt"));
}

// Content decides what is deleted, not the .txt ending: the note, the empty file and the two
// broken ones stay.
TEST_F(SaveFileDelete, DeleteAllRemovesOnlySaveFiles) {
    ASSERT_TRUE(SaveFile::Save("UsingNewSaveMethod", true, "Quarnel.txt"));
    ASSERT_TRUE(SaveFile::SaveList("calledTriggers", std::vector<std::string>{"a"}, "Tolvanir.txt"));
    ASSERT_TRUE(PlayerPrefs::SetInt("QuarnishCoins", 35));
    write("analytics.jsonl", "{\"event\":\"start\"}\n");
    write("notes.txt", "a note");
    write("empty.txt", "");
    // The tilde is 0x7E, the byte that opens a record. The space after it, read as a tag length,
    // asks for 32 bytes, but only 29 follow.
    write("tilde.txt", "~ starts like a record, is none");
    // The tag is whole, but only three of the four bytes of the length after it are there.
    write("damaged.txt", test::Bytes({0x7E, 1, 't', 9, 0, 0}));  // its first record is cut off
    std::filesystem::create_directory(at("folder"));
    // Real save content one folder down, which stays because the deletion does not descend.
    ASSERT_TRUE(WriteFileAtomically(at("folder") / "inner.txt", read("Quarnel.txt"), nullptr, false));
    // A link to a save file outside the folder is not followed.
    const auto outside = folder().parent_path() / (folder().filename().string() + "-linked.txt");
    ASSERT_TRUE(WriteFileAtomically(outside, read("Quarnel.txt"), nullptr, false));
    std::filesystem::create_symlink(outside, at("link.txt"));

    // The two are Quarnel.txt and Tolvanir.txt.
    EXPECT_EQ(SaveFile::DeleteAll(), 2);
    EXPECT_EQ(entries(), (std::vector<std::string>{"analytics.jsonl", "damaged.txt", "empty.txt", "folder", "link.txt",
                                                   "notes.txt", "prefs.json", "tilde.txt"}));
    EXPECT_TRUE(std::filesystem::exists(at("folder") / "inner.txt"));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_FALSE(SaveFile::KeyExists("UsingNewSaveMethod", "Quarnel.txt"));
    // Reloading first makes the value come from the prefs.json left on disk.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("QuarnishCoins"), 35);
    // This file lies beside the data folder, so the test removes it itself.
    std::filesystem::remove(outside);
}

}  // namespace
}  // namespace keld
