/*
 * Tests OVLogFile, an append-only log file that tracks its size and moves itself to a backup path
 * once it grows past kRotateAfterBytes. The tests cover appending to existing content, owner-only
 * permissions on a new file, exactly when rotation happens, a second rotation replacing the
 * backup, losing lines quietly when the file cannot be opened, and whole lines under concurrent
 * appends. Each test works in its own TempFolder.
 */
#include "foundation/OVLogFile.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <thread>
#include <vector>

namespace {

TEST(OVLogFile, AnExistingFileIsAppendedToNotTruncated) {
    TempFolder folder;
    auto path = folder.path() / "orvella.log";
    // 500 KiB of earlier content, well under the rotation limit, so the append below does not
    // rotate.
    const std::string earlier(500 * 1024, 'x');
    {
        std::ofstream out(path, std::ios::binary);
        out << earlier;
    }
    OVLogFile file(path);
    // The size starts at the bytes already in the file, not at zero.
    EXPECT_EQ(file.size(), earlier.size());
    file.append("next\n");
    EXPECT_EQ(TempFolder::read(path), earlier + "next\n");
}

TEST(OVLogFile, NewFileIsOwnerOnly) {
    TempFolder folder;
    auto path = folder.path() / "orvella.log";
    OVLogFile file(path);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, which must be read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(OVLogFile, RotatesOnlyOncePastOneMebibyte) {
    TempFolder folder;
    auto path = folder.path() / "orvella.log";
    OVLogFile file(path);

    // Exactly 1048576 bytes: no rotation yet.
    const std::string filler(OVLogFile::kRotateAfterBytes - 10, 'a');
    // The filler is ten bytes short of the limit and the next line is exactly ten bytes, so the
    // size lands on the limit itself; reaching it is not enough to rotate.
    file.append(filler);
    file.append("123456789\n");
    EXPECT_EQ(file.size(), OVLogFile::kRotateAfterBytes);
    EXPECT_FALSE(std::filesystem::exists(file.backupPath()));

    // The next byte passes it: the file moves to .BAK and a new empty one starts.
    file.append("b");
    EXPECT_TRUE(std::filesystem::exists(file.backupPath()));
    // The backup holds limit + 1 bytes, so the append that crosses the limit is written first and
    // the rotation follows it.
    EXPECT_EQ(std::filesystem::file_size(file.backupPath()), OVLogFile::kRotateAfterBytes + 1);
    EXPECT_EQ(file.size(), 0u);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    file.append("after\n");
    EXPECT_EQ(TempFolder::read(path), "after\n");
}

TEST(OVLogFile, ASecondRotationReplacesTheOlderBackup) {
    TempFolder folder;
    auto path = folder.path() / "orvella.log";
    OVLogFile file(path);
    // Each append alone exceeds the limit and triggers a rotation, so the second backup replaces
    // the first and no '1' may remain.
    file.append(std::string(OVLogFile::kRotateAfterBytes + 1, '1'));
    file.append(std::string(OVLogFile::kRotateAfterBytes + 1, '2'));
    std::string backup = TempFolder::read(file.backupPath());
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(backup.find('1'), std::string::npos);
}

TEST(OVLogFile, AFileThatCannotBeOpenedLosesLinesQuietly) {
    TempFolder folder;
    // The parent folder does not exist, so opening fails.
    OVLogFile file(folder.path() / "missing-folder" / "orvella.log");
    EXPECT_FALSE(file.isOpen());
    file.append("lost\n");
    // Nothing was written, so the size stays zero.
    EXPECT_EQ(file.size(), 0u);
}

TEST(OVLogFile, LinesFromManyThreadsNeverInterleave) {
    TempFolder folder;
    auto path = folder.path() / "orvella.log";
    {
        // The file is closed when this block ends, so every line is on disk before it is read
        // back.
        OVLogFile file(path);
        std::vector<std::thread> threads;
        // Four threads each write 500 lines of 200 identical characters, 2000 lines in all.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&file, t] {
                const std::string line = std::string(200, static_cast<char>('a' + t)) + "\n";
                for (int i = 0; i < 500; ++i) {
                    file.append(line);
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
    std::istringstream lines(TempFolder::read(path));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.size(), 200u);
        // A line made of a single repeated character shows that no other thread's bytes landed
        // inside it.
        EXPECT_EQ(std::set<char>(line.begin(), line.end()).size(), 1u) << "mixed line";
        ++count;
    }
    EXPECT_EQ(count, 2000);
}

} // namespace
