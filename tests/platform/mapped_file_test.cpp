#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "scratch_dir.h"

namespace {

TEST(MappedFile, HoldsTheFilesBytesAsTheyWere) {
    ScratchDir dir;
    std::string bytes = "Zone,2,Europe\r\n";
    bytes += std::string(5000, 'x') + '\0' + "\x1A";  // past a page, a zero byte, the end-of-file byte
    writeText(dir / "list", bytes);
    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.open(dir / "list"));
    EXPECT_TRUE(mapped.isOpen());
    EXPECT_EQ(mapped.bytes(), bytes);

    // The name may go or be replaced: the bytes stay those of the file mapped.
    writeText(dir / "new", "another list");
    ASSERT_EQ(std::rename((dir / "new").c_str(), (dir / "list").c_str()), 0);
    EXPECT_EQ(mapped.bytes(), bytes);
    ASSERT_EQ(unlink((dir / "list").c_str()), 0);
    EXPECT_EQ(mapped.bytes(), bytes);

    platform::MappedFile moved = std::move(mapped);
    EXPECT_FALSE(mapped.isOpen());
    EXPECT_TRUE(mapped.bytes().empty());
    EXPECT_EQ(moved.bytes(), bytes);
    moved.close();
    EXPECT_FALSE(moved.isOpen());
    EXPECT_TRUE(moved.bytes().empty());
}

TEST(MappedFile, AnEmptyFileOpensWithNoBytes) {
    ScratchDir dir;
    writeText(dir / "empty", "");
    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.open(dir / "empty"));
    EXPECT_TRUE(mapped.bytes().empty());
}

TEST(MappedFile, OnlyPlainFilesOpen) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    platform::MappedFile mapped;
    EXPECT_FALSE(mapped.open(dir / "missing"));
    EXPECT_FALSE(mapped.open(dir.path()));
    EXPECT_FALSE(mapped.open(dir / "fifo"));  // and it does not wait for a writer
    EXPECT_FALSE(mapped.open("/dev/zero"));
    EXPECT_FALSE(mapped.isOpen());
}

}  // namespace
