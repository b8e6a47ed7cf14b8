#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

#include "platform/clock.h"
#include "platform/faults.h"
#include "platform/directory.h"
#include "platform/handles.h"
#include "platform/temp_files.h"
#include "platform/words.h"

namespace platform {

namespace {

int openFlags(OpenMode mode) {
    // Without blocking: a FIFO or a device never hangs the open. "Not the
    // controlling terminal", and not handed to the programs VARO runs.
    const int always = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            return always | O_RDONLY;
        case OpenMode::ReadOwn:
            return always | O_RDONLY | O_NOFOLLOW;
        case OpenMode::Update:
            return always | O_RDWR;
        case OpenMode::Create:
            // Cut only once it is known to be a plain file.
            return always | O_RDWR | O_CREAT | O_NOFOLLOW;
        case OpenMode::CreateNew:
        case OpenMode::Recreate:
            // O_EXCL also refuses a symbolic link, dangling or not.
            return always | O_RDWR | O_CREAT | O_EXCL;
    }
    return always | O_RDONLY;
}

bool creates(OpenMode mode) {
    return mode != OpenMode::Read && mode != OpenMode::ReadOwn && mode != OpenMode::Update;
}

// Every byte of the pieces, in order, many pieces to a call.
bool writeAllTo(int fd, const std::vector<std::string_view>& pieces) {
    if (!faultAllows(FileOp::Write)) return false;
    std::vector<iovec> left;
    left.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) left.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    for (std::size_t next = 0; next < left.size();) {
        const int count = static_cast<int>(std::min<std::size_t>(left.size() - next, IOV_MAX));
        const ssize_t n = ::writev(fd, left.data() + next, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A short write goes on where it stopped, in the middle of a piece.
        for (auto done = static_cast<std::size_t>(n); done > 0;) {
            const std::size_t here = std::min(done, left[next].iov_len);
            left[next].iov_base = static_cast<char*>(left[next].iov_base) + here;
            left[next].iov_len -= here;
            done -= here;
            if (left[next].iov_len == 0) ++next;
        }
    }
    return true;
}

// The file's blocks taken in one go before it is written, where the file
// system can: its pages then need no space found for each one as they are
// written and flushed. Only a help; the writes find out what fails.
void reserveSpace(int fd, const std::vector<std::string_view>& pieces) {
    off_t length = 0;
    for (const std::string_view piece : pieces) length += static_cast<off_t>(piece.size());
    if (length > 0) (void)::fallocate(fd, 0, 0, length);
}

mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int openPlainFile(const std::string& path, OpenMode mode) {
    if (creates(mode) && !faultAllows(FileOp::Create)) return -1;
    UniqueFd fd(::open(path.c_str(), openFlags(mode), 0666));
    if (!fd.valid() && errno == EEXIST && mode == OpenMode::Recreate && removeFile(path)) {
        fd.reset(::open(path.c_str(), openFlags(mode), 0666));
    }
    if (!fd.valid()) return -1;
    struct stat info {};
    const bool regular = fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
    const bool ready = regular &&
                       fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) == 0 &&
                       (mode != OpenMode::Create || ftruncate(fd.get(), 0) == 0);
    if (ready) return fd.release();
    // The caller tells the reason: a directory or device is no plain file.
    const int error = regular ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    fd.reset();
    errno = error;
    return -1;
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      failed_(std::exchange(other.failed_, false)),
      lastOp_(std::exchange(other.lastOp_, LastOp::None)),
      position_(std::exchange(other.position_, -1)) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        failed_ = std::exchange(other.failed_, false);
        lastOp_ = std::exchange(other.lastOp_, LastOp::None);
        position_ = std::exchange(other.position_, -1);
    }
    return *this;
}

BinaryFile::~BinaryFile() { close(); }

bool BinaryFile::open(const std::string& path, OpenMode mode) {
    close();
    failed_ = false;
    lastOp_ = LastOp::None;
    UniqueFd fd(openPlainFile(path, mode));
    if (!fd.valid()) return false;
    const bool readOnly = mode == OpenMode::Read || mode == OpenMode::ReadOwn;
    std::FILE* file = fdopen(fd.get(), readOnly ? "rb" : "r+b");
    if (file == nullptr) return false;
    fd.release();  // the stream owns it now
    file_ = file;
    position_ = 0;
    return true;
}

bool BinaryFile::close() {
    if (file_ == nullptr) return true;
    bool ok = std::fflush(file_) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    position_ = -1;
    return ok && !failed_;
}

void BinaryFile::advance(std::size_t bytes) {
    if (position_ >= 0) position_ += static_cast<int64_t>(bytes);
}

// C streams need a flush or seek between writing and reading; callers need not care.
void BinaryFile::switchTo(LastOp op) {
    if (lastOp_ != LastOp::None && lastOp_ != op) std::fseek(file_, 0, SEEK_CUR);
    lastOp_ = op;
}

bool BinaryFile::readPiece(std::string& piece, std::size_t maxBytes) {
    piece.clear();
    if (file_ == nullptr) return false;
    switchTo(LastOp::Reading);
    if (maxBytes == 0) maxBytes = 1;
    while (piece.size() < maxBytes) {
        int c = getc_unlocked(file_);
        if (c == EOF) break;
        piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    advance(piece.size());
    return !piece.empty();
}

bool BinaryFile::readLine(std::string& line) { return readPiece(line, kMaxLineBytes); }

std::size_t BinaryFile::read(void* buffer, std::size_t count) {
    if (file_ == nullptr) return 0;
    switchTo(LastOp::Reading);
    std::size_t got = std::fread(buffer, 1, count, file_);
    advance(got);
    return got;
}

std::vector<uint8_t> BinaryFile::readAll() {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        std::size_t n = read(chunk, sizeof chunk);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) break;
    }
    return bytes;
}

bool BinaryFile::write(const void* data, std::size_t count) {
    if (file_ == nullptr) return false;
    switchTo(LastOp::Writing);
    if (!faultAllows(FileOp::Write) || std::fwrite(data, 1, count, file_) != count) {
        failed_ = true;
        position_ = -1;
    } else {
        advance(count);
    }
    return !failed_;
}

bool BinaryFile::writeWord(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    return write(bytes, 2);
}

uint16_t BinaryFile::readWord(bool* ok) {
    uint8_t bytes[2] = {0, 0};
    const bool complete = read(bytes, 2) == 2;
    if (ok != nullptr) *ok = complete;
    return complete ? wordAt(bytes) : 0;
}

bool BinaryFile::seek(int64_t offset) {
    if (file_ == nullptr || offset < 0) return false;
    lastOp_ = LastOp::None;
    bool ok = fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
    position_ = ok ? offset : -1;
    return ok;
}

int64_t BinaryFile::tell() {
    if (file_ == nullptr) return -1;
    if (position_ < 0) position_ = static_cast<int64_t>(ftello(file_));
    return position_;
}

int64_t BinaryFile::length() {
    if (file_ == nullptr) return -1;
    // Written data may still sit in the buffer; the stream's own end counts.
    const off_t here = ftello(file_);
    if (here < 0 || fseeko(file_, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    lastOp_ = LastOp::None;
    return static_cast<int64_t>(end);
}

bool BinaryFile::truncateHere() {
    if (file_ == nullptr || !faultAllows(FileOp::Write)) return false;
    if (std::fflush(file_) != 0) {
        failed_ = true;
        return false;
    }
    const off_t here = ftello(file_);
    lastOp_ = LastOp::None;
    return here >= 0 && ftruncate(fileno(file_), here) == 0;
}

bool BinaryFile::atEnd() {
    if (file_ == nullptr) return true;
    switchTo(LastOp::Reading);
    int c = getc_unlocked(file_);
    if (c == EOF) return true;
    ungetc(c, file_);
    return false;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileKind fileKind(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return FileKind::Missing;
    if (S_ISREG(info.st_mode)) return FileKind::Plain;
    if (S_ISDIR(info.st_mode)) return FileKind::Directory;
    return S_ISLNK(info.st_mode) ? FileKind::Link : FileKind::Other;
}

bool removeFile(const std::string& path) {
    return faultAllows(FileOp::Remove) && ::unlink(path.c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to) {
    // As on DOS an existing name is never overwritten, and the check and the
    // rename are one step, so no other program's new file can be lost.
    if (!faultAllows(FileOp::Rename)) return false;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST || fileExists(to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool moveOver(const std::string& from, const std::string& to) {
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return faultAllows(FileOp::Rename) && std::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

bool readWhole(const std::string& path, OpenMode mode, std::vector<uint8_t>& bytes) {
    BinaryFile file;
    if (!file.open(path, mode)) return false;
    bytes = file.readAll();
    return true;
}

}  // namespace

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    return readWhole(path, OpenMode::Read, bytes);
}

bool readOwnFile(const std::string& path, std::vector<uint8_t>& bytes) {
    return readWhole(path, OpenMode::ReadOwn, bytes);
}

namespace {

enum class Naming {
    Over,  // whatever has the name is replaced
    New,   // a name that is taken fails
};

// The pieces written in order under a temporary name of ours beside `path`, flushed,
// and given its name, so that a failure or a kill never leaves a part of
// them under it: the temporary file goes (the guard, or the next writer in
// that directory).
bool writeUnderName(const std::string& path, const std::vector<std::string_view>& pieces,
                    mode_t mode, Naming naming) {
    const std::string directory = directoryOf(path);
    removeStaleTempFiles(directory);
    const std::string temp = temporaryPath(directory, fileNameOf(path));
    TempFileGuard guard(temp);  // before the file exists: no signal leaves it behind
    UniqueFd fd(openPlainFile(temp, OpenMode::CreateNew));
    if (!fd.valid()) return false;
    reserveSpace(fd.get(), pieces);
    bool ok = fchmod(fd.get(), mode) == 0 && writeAllTo(fd.get(), pieces) && fsync(fd.get()) == 0;
    ok = fd.reset() && ok;
    // rename() replaces a link itself, never what it names; renameFile
    // replaces nothing.
    if (naming == Naming::Over) {
        ok = ok && faultAllows(FileOp::Rename) && std::rename(temp.c_str(), path.c_str()) == 0;
    } else {
        ok = ok && renameFile(temp, path);
    }
    if (!ok) return false;  // the guard removes the new file
    guard.release();
    // Make the new name itself survive a crash.
    const UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) fsync(dir.get());
    return true;
}

}  // namespace

bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    struct stat old {};
    const bool existed = lstat(path.c_str(), &old) == 0;
    const bool plain = existed && S_ISREG(old.st_mode);
    if (existed && !plain && !S_ISLNK(old.st_mode)) return false;
    const mode_t mode = plain ? (old.st_mode & 07777) : newFileMode();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return writeUnderName(path, {text}, mode, Naming::Over);
}

bool writeNewFile(const std::string& path, const std::vector<std::string_view>& pieces) {
    if (fileExists(path)) {
        errno = EEXIST;
        return false;
    }
    return writeUnderName(path, pieces, newFileMode(), Naming::New);
}

bool writeNewFile(const std::string& path, std::string_view bytes) {
    return writeNewFile(path, std::vector<std::string_view>{bytes});
}

bool fileDosStamp(const std::string& path, DosStamp& stamp) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    const ClockTime t = localTime(info.st_mtime);
    stamp.date = dosDate(t);
    stamp.time = dosTime(t);
    return true;
}

bool mayReplaceFile(const std::string& path) {
    struct stat info {};
    const bool link = lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    return (link || access(path.c_str(), W_OK) == 0) &&
           access(directoryOf(path).c_str(), W_OK | X_OK) == 0;
}

}  // namespace platform
