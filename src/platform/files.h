// Binary files, as the program's formats need them: pieces of lines, seek,
// tell, length, truncate. Failures are reported by results, never thrown.
// Only plain files open: a FIFO, a device or a directory is refused without
// waiting, whatever name it lies under. Every creation, write, rename and
// removal passes through the fault seam (platform/faults.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class OpenMode {
    Read,       // existing file, read only
    ReadOwn,    // existing file of ours, read only, never through a link
    Update,     // existing file, read and write, no truncation
    Create,     // create or truncate, read and write, never through a link
    CreateNew,  // create, fail if the name exists (never overwrites)
    Recreate,   // a new file in place of whatever has the name (a file, a
                // link): that is removed first, never followed or written through
};

// The most that readLine returns at once: a longer line comes in pieces.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

// A descriptor of a plain file opened without blocking, ready for blocking
// reads and writes; -1 for anything else (a directory, a FIFO, a device),
// which is left as it was. Creating modes ask the fault seam first.
int openPlainFile(const std::string& path, OpenMode mode);

class BinaryFile {
public:
    BinaryFile() = default;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    ~BinaryFile();

    // Anything but a plain file fails, at once.
    bool open(const std::string& path, OpenMode mode);
    bool isOpen() const { return file_ != nullptr; }
    // False when buffered data could not be written or any write failed.
    bool close();

    // The line-piece reader: the bytes up to and including the next line
    // feed, at most maxBytes. Returns false only when nothing at all was
    // left to read (that read still counts as a read). maxBytes 0 counts as 1.
    bool readPiece(std::string& piece, std::size_t maxBytes);
    // As readPiece with the limit kMaxLineBytes, so that a file without line
    // ends never fills the memory.
    bool readLine(std::string& line);
    // Reads up to count bytes; returns how many were read.
    std::size_t read(void* buffer, std::size_t count);
    // The rest of the file from the current position.
    std::vector<uint8_t> readAll();

    bool write(const void* data, std::size_t count);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    bool writeWord(uint16_t value);  // little-endian
    uint16_t readWord(bool* ok = nullptr);

    bool seek(int64_t offset);
    int64_t tell();
    int64_t length();
    bool truncateHere();  // cuts the file at the current position
    bool atEnd();
    // A write error was seen since the file was opened.
    bool failed() const { return failed_; }
    // The open file's descriptor, for mapping its bytes (platform/mapped_file.h);
    // -1 when none is open.
    int descriptor() const { return file_ != nullptr ? fileno(file_) : -1; }

private:
    enum class LastOp { None, Reading, Writing };
    void switchTo(LastOp op);
    void advance(std::size_t bytes);

    std::FILE* file_ = nullptr;
    bool failed_ = false;
    LastOp lastOp_ = LastOp::None;
    // Kept by every read, write and seek, so that a loop asking for its
    // progress on every line costs no system call; -1 when not known.
    int64_t position_ = -1;
};

// Something of that name is there (a file, a directory, even a dangling link).
bool fileExists(const std::string& path);
// Follows symbolic links.
bool isDirectory(const std::string& path);
// What the name itself is, a link never followed.
enum class FileKind { Missing, Plain, Directory, Link, Other };
FileKind fileKind(const std::string& path);
bool removeFile(const std::string& path);
// Fails when `to` exists, as on DOS: nothing is overwritten. A caller that
// means to replace a file removes it first.
bool renameFile(const std::string& from, const std::string& to);
// Renames a file of ours over `to` in one step: whatever has that name (a
// file, a link: the name itself, never what a link names) is replaced; a
// directory of that name is not.
bool moveOver(const std::string& from, const std::string& to);
// Reads the whole file; false when it cannot be opened.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes);
// The same for a file of ours in a directory that others write too: a link
// of that name is refused, never followed.
bool readOwnFile(const std::string& path, std::vector<uint8_t>& bytes);
// Writes a new file beside `path`, under a temporary name of ours (see
// platform/temp_files.h), and renames it over the name, so that a failure
// leaves the old file untouched and a kill leaves at most a temporary file
// that the next replacement in that directory removes. The old file's
// permission bits are kept. Nothing is followed: when `path` is a symbolic
// link, the link itself is replaced by a plain file and what it named stays
// as it was. A directory, a FIFO or a device of that name is not replaced.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Writes a new file at `path` as replaceFile does (under a temporary name,
// flushed, then named), but never over anything: false, and nothing
// changed, when the name is taken, also when another program takes it
// while the bytes are written.
bool writeNewFile(const std::string& path, std::string_view bytes);
// The same for a file made of pieces, written in order without being copied
// together first.
bool writeNewFile(const std::string& path, const std::vector<std::string_view>& pieces);
// Whether replaceFile could replace the existing file at `path`: the file
// (unless it is a link, which is replaced, not written) may be written and
// its directory may take a new file.
bool mayReplaceFile(const std::string& path);

// DOS packed date and time words of a file's modification time, local time.
struct DosStamp {
    uint16_t date = 0;
    uint16_t time = 0;
};
bool fileDosStamp(const std::string& path, DosStamp& stamp);

}  // namespace platform
