#include "filelist/list_choice.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fido/archive_kind.h"
#include "filelist/viewer.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/rundir.h"
#include "platform/speaker.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/child_run.h"
#include "ui/filepicker.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace filelist {

namespace {

constexpr int kDrivesPerRowMax = 9;
constexpr int kDriveGridWidth = 70;  // what fits beside the list's left column

constexpr ui::WindowFrame kNoticeFrame{.style = ui::FrameStyle::Single,
                                       .frameAttr = ui::kAttrNoticeFrame,
                                       .textAttr = ui::kAttrNoticeWindow,
                                       .shadow = true};

constexpr ui::QuestionBox kPreviousPathBox{.row = 8,
                                           .col = 22,
                                           .frameStyle = ui::FrameStyle::DoubleTop,
                                           .attr = ui::kAttrQuestionBox,
                                           .shadow = true,
                                           .height = 5};

// The command's words: the program first, then its options, each an
// argument of its own.
std::vector<std::string> commandWords(std::string_view command) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = command.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const std::size_t end = std::min(command.find_first_of(" \t", at), command.size());
        words.emplace_back(command.substr(at, end - at));
        at = end;
    }
    return words;
}

std::vector<ui::PlainText> banner() {
    const std::string shades(14, '\xB0');
    return {{shades + " VARO 1.40 extracting list " + shades, ui::kAttrUnpackBanner}, {"\n\n"}};
}

// Written below the banner when the unpacker could not be started.
std::string runFailureText(const platform::RunResult& result, const std::string& program,
                           const std::string& command) {
    switch (result.status) {
        case platform::RunStatus::NotFound:
            return "ERROR: " + program + " not found in current directory,\n" +
                   "       or in any PATH directory.\n";
        case platform::RunStatus::NoMemory:
            return "ERROR: not enough memory to execute " + command + "\n";
        default:
            return "ERROR: #" + std::to_string(result.error) + " trying to execute " + command +
                   "\n";
    }
}

// The names beside the unpack directories in the run directory: an archive
// member named "../something" lands there.
std::vector<std::string> runDirectoryNames() {
    std::vector<std::string> names;
    for (const platform::DirEntry& e : platform::listDirectory(platform::runDirectory(), "*")) {
        names.push_back(e.name);
    }
    return names;
}

// Removes what the unpacker put beside its directory; true when there was
// anything.
bool removeEscapedFiles(const std::vector<std::string>& before, const FailureSink& failed) {
    bool escaped = false;
    for (const std::string& name : runDirectoryNames()) {
        if (std::find(before.begin(), before.end(), name) != before.end()) continue;
        platform::removeTree(platform::joinPath(platform::runDirectory(), name));
        escaped = true;
    }
    if (escaped) {
        failed("The archive unpacked files outside its directory!",
               "They were removed; the list is not viewed.");
    }
    return escaped;
}

// The files an unpacker left, as DOS counted them: no directories, no
// hidden names.
std::vector<std::string> normalFiles(const std::string& directory) {
    std::vector<std::string> names;
    for (const platform::DirEntry& e : platform::listDirectory(directory, "*.*")) {
        if (!e.isDirectory && !e.isHidden) names.push_back(e.name);
    }
    return names;
}

std::string pickUnpackedFile(const std::string& directory) {
    platform::beep();
    const ui::WindowId notice = ui::openWindow(14, 2, 18, 32, kNoticeFrame);
    ui::print(" De-compressed more than one");
    ui::print("  file to teporary directory!");
    ui::print("  Please select a file...");
    const std::optional<std::string> picked = ui::runFilePicker(
        ui::FilePicker{.mask = platform::joinPath(directory, "*.*"), .helpLine = false});
    ui::closeWindow(notice);
    return picked.value_or("");
}

// Whether a path picked in the unpack directory is a plain file reached
// through real directories only: a link, a device or a FIFO that an archive
// brought is never read as the list. A path elsewhere is the operator's own
// choice.
bool isPlainMember(const std::string& directory, const std::string& path) {
    const std::string inside = directory + "/";
    if (!path.starts_with(inside)) return true;
    std::string at = directory;
    std::string_view rest = std::string_view(path).substr(inside.size());
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        if (name.empty() || name == "." || name == "..") return false;
        at = platform::joinPath(at, name);
        const platform::FileKind kind = platform::fileKind(at);
        if (slash == std::string_view::npos) return kind == platform::FileKind::Plain;
        if (kind != platform::FileKind::Directory) return false;
        rest.remove_prefix(slash + 1);
    }
}

// The list that came out of the archive; a path naming no file when
// nothing did, so that opening it fails as for a missing list; empty when
// the operator picked nothing or the member is no plain file.
std::string unpackedFile(const std::string& directory, const FailureSink& failed) {
    const std::vector<std::string> files = normalFiles(directory);
    if (files.empty()) return platform::joinPath(directory, "");
    const std::string path = files.size() > 1 ? pickUnpackedFile(directory)
                                              : platform::joinPath(directory, files.front());
    if (path.empty() || isPlainMember(directory, path)) return path;
    failed("The unpacked list is not a plain file!",
           "Links and devices are not read - check the archive.");
    return "";
}

constexpr int64_t kMaxUnpackBytes = int64_t{4} << 30;
// Left free on the run directory's file system for everything else.
constexpr int64_t kFreeSpaceMargin = int64_t{64} << 20;

// The most an archive may unpack to: the limit given, else 4 GiB or what the
// file system of the run directory can take and still keep its margin,
// whichever is less.
int64_t unpackLimit(int64_t given) {
    if (given > 0) return given;
    const int64_t free = platform::freeSpace(platform::runDirectory());
    if (free < 0) return kMaxUnpackBytes;
    return std::clamp(free - kFreeSpaceMargin, int64_t{0}, kMaxUnpackBytes);
}

// "4 GiB", "12 MiB", "640 KiB", "100 bytes": the largest unit that the size
// fills at least once, rounded down.
std::string humanSize(int64_t bytes) {
    constexpr std::string_view kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    int unit = 0;
    int64_t value = bytes / 1024;
    while (value >= 1024 && unit + 1 < static_cast<int>(std::size(kUnits))) {
        value /= 1024;
        ++unit;
    }
    return std::to_string(value) + " " + std::string(kUnits[unit]);
}

// Watches the unpack directory while the unpacker runs: past the limit it
// is stopped.
platform::RunWatch boundedUnpack(const std::string& directory, int64_t limit) {
    return {.keepGoing = [directory, limit] { return platform::treeSize(directory) <= limit; }};
}

// The unpacker went past the limit, or said it failed: what it made is not
// looked at, as a cut archive gives a cut list.
bool unpackFailed(const platform::RunResult& result, int64_t limit, const std::string& program,
                  const std::string& archive, const FailureSink& failed) {
    if (result.stopped) {
        failed("The archive unpacks to more than " + humanSize(limit),
               "It is not viewed - unpack it by hand.");
        return true;
    }
    if (result.exitCode == 0) return false;
    failed("Unpacking failed: " + std::string(platform::fileNameOf(program)) + " ended with exit status " +
               std::to_string(result.exitCode),
           std::string(platform::fileNameOf(archive)) + " is not viewed");
    return true;
}

void showInBox(std::string_view line1, std::string_view line2) { ui::errorBox(line1, line2); }

// The unpack directory, made when missing, as the current directory.
bool enterUnpackDirectory(const std::string& directory) {
    if (directory.empty()) return false;
    if (!platform::isDirectory(directory) && !platform::makeDirectory(directory)) return false;
    return platform::changeDirectory(directory);
}

void chooseArchiveMember(std::string& listPath, const settings::Config& config,
                         UnpackDirs& unpacked, int64_t limit) {
    const int packer = packerIndexOf(listPath);
    if (packer < 0) return;
    unpacked.use(UnpackSlot::New);
    listPath = unpackList(UnpackSlot::New, listPath, config.packers[packer].command, limit);
    platform::trim(listPath);
}

}  // namespace

int packerIndexOf(std::string_view path) {
    const std::string_view name = platform::fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return -1;
    const std::string_view extension = name.substr(dot + 1);
    for (int i = 0; i < static_cast<int>(std::size(fido::kPackerKinds)); ++i) {
        if (platform::equalsNoCase(extension, fido::kPackerKinds[i])) return i;
    }
    return -1;
}

std::string unpackList(UnpackSlot slot, const std::string& archivePath, const std::string& command,
                       int64_t limitGiven, const FailureSink& failedGiven) {
    const FailureSink& failed = failedGiven ? failedGiven : FailureSink(showInBox);
    const std::string remembered = platform::currentDirectory();
    const std::string archive = archivePath.empty() || archivePath.front() == '/'
                                    ? archivePath
                                    : platform::joinPath(remembered, archivePath);
    const std::string directory = unpackDirectory(slot);
    // The unpacker never runs anywhere but in its own directory.
    if (!enterUnpackDirectory(directory)) {
        platform::changeDirectory(remembered);
        failed("Unable to create a temporary directory for the list!", directory);
        return "";
    }
    const std::vector<std::string> before = runDirectoryNames();
    std::vector<std::string> argv = commandWords(command);
    const std::string program = argv.empty() ? "" : argv.front();
    if (argv.empty()) argv.emplace_back();
    argv.push_back(archive);

    const std::string shownCommand = platform::trimmed(command);
    const int64_t limit = unpackLimit(limitGiven);
    const platform::RunResult result = ui::runChild(
        ui::ChildRun{.start = [&] { return platform::runProgram(argv, boundedUnpack(directory, limit)); },
                                  .banner = banner(),
                                  .failureText =
                                      [&](const platform::RunResult& failed) {
                                          return runFailureText(failed, program, shownCommand);
                                      }});
    if (result.status != platform::RunStatus::Ok ||
        unpackFailed(result, limit, program, archive, failed)) {
        platform::changeDirectory(remembered);
        return "";
    }
    std::string path = removeEscapedFiles(before, failed) ? "" : unpackedFile(directory, failed);
    platform::changeDirectory(remembered);
    return path;
}

bool chooseDrive() {
    const platform::DriveList drives = platform::listDrives();
    ui::PickList list;
    for (const std::string& mountPoint : drives.mountPoints)
        list.entries.push_back(" " + mountPoint);
    std::size_t longest = 1;
    for (const std::string& entry : list.entries) longest = std::max(longest, entry.size());
    list.cellWidth = static_cast<int>(longest) + 1;
    list.perRow = std::clamp(kDriveGridWidth / list.cellWidth, 1, kDrivesPerRowMax);
    list.top = 10;
    list.left = 5;
    list.frame = ui::WindowFrame{.style = ui::FrameStyle::DoubleTop,
                                 .frameAttr = ui::kAttrDriveList,
                                 .textAttr = ui::kAttrDriveList,
                                 .shadow = true};
    list.barAttr = ui::kAttrDriveBar;
    list.start = drives.current;
    ui::showCursor(false);
    const ui::PickResult picked = ui::runPickList(list);
    if (picked.end != ui::PickEnd::Chosen) return false;
    if (picked.index != drives.current &&
        !platform::changeDirectory(drives.mountPoints[picked.index])) {
        ui::errorBox("Disk I/O Error!", "No disk in drive?");
        return false;
    }
    ui::showCursor(false);
    return true;
}

std::optional<std::string> pickListFile(ChosenList& chosen, bool helpLine) {
    std::string mask = "*.*";
    if (!chosen.pickerMask.empty() &&
        ui::questionBox("Use previous path [Y,n] ", true, kPreviousPathBox)) {
        mask = chosen.pickerMask;
    } else if (!chooseDrive()) {
        return std::nullopt;
    }
    std::optional<std::string> picked =
        ui::runFilePicker(ui::FilePicker{.mask = mask, .helpLine = helpLine});
    if (picked) chosen.pickerMask = platform::joinPath(platform::directoryOf(*picked), "*.*");
    return picked;
}

void requestList(Browsing& browsing) {
    const std::string remembered = platform::currentDirectory();
    const ui::WindowId notice = ui::openWindow(15, 2, 17, 37, kNoticeFrame);
    ui::print(" Select Filelist to request from!");
    const std::optional<std::string> picked = pickListFile(browsing.chosen, true);
    ui::closeWindow(notice);
    platform::changeDirectory(remembered);
    if (!picked) return;
    viewListFile(browsing, *picked);
}

void viewListFile(Browsing& browsing, const std::string& path) {
    ChosenList& chosen = browsing.chosen;
    chosen.listPath = platform::trimmed(path);
    chosen.listName = std::string(platform::fileNameOf(chosen.listPath));
    chosen.pickerMask = platform::joinPath(platform::directoryOf(chosen.listPath), "*.*");
    UnpackDirs unpacked;
    chooseArchiveMember(chosen.listPath, browsing.road.settings.config, unpacked,
                        chosen.unpackLimit);
    if (chosen.listPath.empty()) {
        removeUnpackDirs(unpacked);
        return;
    }
    viewFilelist(browsing, unpacked);
    removeUnpackDirs(unpacked);
}

}  // namespace filelist
