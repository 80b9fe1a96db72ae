/*
 * Exercises writing a file so that its target holds either the old content or the complete new
 * one. WriteWhole does it in one call, while Begin hands out an object that collects data in a
 * second file beside the target and drops it if destroyed uncommitted. Each test works in its own
 * scratch folder and lists its entries, so a stray part file shows up as well as wrong content.
 * The last test covers the sweep for part files whose writer never got to clean up.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/ScratchFolder.h"

namespace vx {
namespace {

using test_support::ScratchFolder;

// Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicFileTest, CommitReplacesTheTargetAndLeavesNothingElse) {
    ScratchFolder folder;
    std::filesystem::path target = folder.Path() / "clip.mp4";
    std::ofstream(target) << "old";
    std::string error;
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "new content", error)) << error;
    EXPECT_EQ(ReadAll(target), "new content");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"clip.mp4"});
}

TEST(AtomicFileTest, AnUncommittedFileVanishesAndTheTargetStays) {
    ScratchFolder folder;
    std::filesystem::path target = folder.Path() / "clip.mp4";
    std::ofstream(target) << "old";
    std::string error;
    {
        // The inner scope matters: leaving it destroys the uncommitted object, and that is what
        // removes the part file.
        std::unique_ptr<AtomicFile> file = AtomicFile::Begin(target, error);
        ASSERT_TRUE(file) << error;
        ASSERT_TRUE(file->Write("half", 4, error));
        // The target and the part file, side by side in the same folder while the write is open.
        EXPECT_EQ(folder.Entries().size(), 2u);
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"clip.mp4"});
}

TEST(AtomicFileTest, FailuresAreReportedAndLeaveNothing) {
    ScratchFolder folder;
    std::string error;
    EXPECT_FALSE(AtomicFile::WriteWhole(folder.Path() / "missing" / "a.txt", "x", error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // A folder in the target's place cannot be replaced by a file.
    std::filesystem::create_directory(folder.Path() / "taken");
    // Cleared so that the message of the first failure cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(AtomicFile::WriteWhole(folder.Path() / "taken", "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"taken"});
}

// The start-up sweep removes only what a killed write left: hidden ".<target>.part-XXXXXX"
// files, in the folder and below it. A player's file that merely has ".part-" in its name stays.
TEST(AtomicFileTest, TheSweepRemovesOnlyHiddenPartFilesLeftByAKilledWrite) {
    ScratchFolder folder;
    const auto data = folder.Path() / "data";
    std::filesystem::create_directories(data / "below");
    struct Case {
        std::filesystem::path file;
        bool removed;
    };
    // The suffix "unchecked" is longer than six characters and still goes, so the sweep does not
    // insist on that length. A name needs both the leading dot and the ".part-" to be removed.
    const Case cases[] = {
        {data / ".save.json.part-Ab12Cd", true}, {data / "below" / ".clip.mp4.part-unchecked", true},
        {data / "clip.part-Ab12Cd", false},      {data / "holiday.part-2.mp4", false},
        {data / "below" / "notes.part-", false}, {data / ".hidden", false},
    };
    for (const Case& c : cases)
        std::ofstream(c.file) << "x";
    EXPECT_EQ(RemoveLeftoverPartFiles(data), 2u);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(c.file), !c.removed) << c.file;
}

}  // namespace
}  // namespace vx
