// Saving the script: atomic, refused over a version someone else wrote, and recognisable as our own.
#include "edit/ScriptFile.h"
#include "edit/ScriptEditor.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Works with a small script in a scratch folder, read through TScriptFile so that the object knows
// which version is on disk. Edits come from TScriptEditor and go back through Save, which writes
// only while the file is still the version last read or saved. The tests change the file behind
// the object's back by size, content or time, and follow the ways out: saving elsewhere, or
// reading again and then saving.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const char* const kScript =
    "*CHANNELS {\n*CHANNEL {\n*DOT { *FRAME 768 *QUANTITY 1 *VALUE 1 384 }\n"
    "*DOT { *FRAME 1344 *QUANTITY 1 *VALUE 1 192 }\n}\n}\n"
    "*PARTS {\n*PART { *NAME Back1 *START 768 *STOP 1536 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n}\n";

// The script written into a scratch folder and read, as the edit mode starts.
struct TScriptOnDisk {
    // The order of these members matters: they are initialised as declared, Path is built from
    // Folder and File from Path.
    TScratchFolder Folder;
    std::string Path = Folder.Path + "/sync.nsk";
    TScriptFile File{Path};
    std::string Text, Error;
    TScriptOnDisk() {
        Write(Path, kScript);
        // A constructor cannot use ASSERT, which returns from its function. A failed read leaves
        // its reason in Error, and the tests compare Text with the script first.
        File.Read(Text, Error);
    }
};

TEST(ScriptFile, SavingAMovedDotRewritesTheFileInOneLineAndCountsAsOurOwn) {
    TScriptOnDisk disk;
    const std::string& path = disk.Path;
    TScriptFile& file = disk.File;
    const std::string& text = disk.Text;
    ASSERT_EQ(kScript, text) << disk.Error;
    EXPECT_TRUE(file.IsOwnVersion());
    TScriptEditor editor(text);
    ASSERT_TRUE(editor.MoveDot({0, 1}, 1392));
    const TSaveResult saved = file.Save(editor.GetText());
    ASSERT_TRUE(saved) << saved.Message;
    std::string expected = kScript;
    // The new time has as many digits as the old one, so the expected file differs in this one
    // number and keeps its size.
    expected.replace(expected.find("1344"), 4, "1392");
    EXPECT_EQ(expected, Slurp(path));
    // What the edit mode's file watch asks when it sees the change: it was ours.
    EXPECT_TRUE(file.IsOwnVersion());
    // No temporary file is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(disk.Folder.Path)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(1u, files);
}

TEST(ScriptFile, SaveAfterAForeignChangeIsRefusedAndBothVersionsSurvive) {
    struct TCase {
        const char* What;
        std::string Foreign;
        const char* Named;
    } cases[] = {
        {"a longer file", std::string(kScript) + "\n", "its size ("},
        {"the same size, other bytes",
         [] {
             std::string other = kScript;
             // 385 for 384 keeps the length, so the size cannot give the change away and the
             // content has to.
             other.replace(other.find("384"), 3, "385");
             return other;
         }(),
         "its content"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptOnDisk disk;
        const std::string& path = disk.Path;
        const std::string& folder = disk.Folder.Path;
        TScriptFile& file = disk.File;
        std::string text = disk.Text, error;
        ASSERT_EQ(kScript, text);
        TScriptEditor editor(text);
        ASSERT_TRUE(editor.MoveDot({0, 0}, 780));

        Write(path, c.Foreign); // another editor saves
        EXPECT_FALSE(file.IsOwnVersion());
        const TSaveResult refused = file.Save(editor.GetText());
        EXPECT_EQ(TSaveStatus::ChangedOnDisk, refused.Status);
        EXPECT_NE(refused.Message.find(c.Named), std::string::npos) << refused.Message;
        // The refusal names what differs: the longer file is one byte larger and must show both
        // sizes, while the other case must not mention size at all.
        if (c.Foreign.size() != text.size()) {
            const std::string sizes =
                std::to_string(text.size()) + " -> " + std::to_string(c.Foreign.size()) + " bytes";
            EXPECT_NE(refused.Message.find(sizes), std::string::npos) << refused.Message;
        } else {
            EXPECT_EQ(refused.Message.find("its size"), std::string::npos) << refused.Message;
        }
        EXPECT_NE(refused.Message.find("Reload"), std::string::npos) << refused.Message;
        EXPECT_EQ(c.Foreign, Slurp(path));

        // The choice to write elsewhere keeps both.
        const std::string elsewhere = folder + "/sync-mine.nsk";
        ASSERT_TRUE(file.SaveAs(elsewhere, editor.GetText()));
        EXPECT_EQ(editor.GetText(), Slurp(elsewhere));
        // Saving under another name must not touch the script itself, so the other editor's
        // version is still there.
        EXPECT_EQ(c.Foreign, Slurp(path));
        // The choice to reload takes the other version, and saving works again.
        ASSERT_TRUE(file.Read(text, error));
        editor.Replace(text);
        EXPECT_EQ(c.Foreign, editor.GetText());
        EXPECT_TRUE(file.Save(editor.GetText()));
    }
}

TEST(ScriptFile, AModificationTimeAloneCountsAsAChange) {
    TScriptOnDisk disk;
    TScriptFile& file = disk.File;
    const std::string& text = disk.Text;
    const auto path8 = std::filesystem::u8path(disk.Path);
    // The bytes stay the same and only the time moves, by whole seconds so that a file system with
    // coarse times still shows it.
    std::filesystem::last_write_time(path8,
                                     std::filesystem::last_write_time(path8) + std::chrono::seconds(5));
    EXPECT_EQ("its modification time", file.ChangedOnDisk());
    EXPECT_EQ(TSaveStatus::ChangedOnDisk, file.Save(text).Status);
}

TEST(ScriptFile, AFileThatCannotBeReadSaysSo) {
    TScratchFolder folder;
    TScriptFile file(folder.Path + "/missing.nsk");
    std::string text, error;
    EXPECT_FALSE(file.Read(text, error));
    // The message must name the file, since the caller has nothing else to show.
    EXPECT_NE(error.find("missing.nsk"), std::string::npos);
}

} // namespace
