#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "app/command_backend.h"
#include "compare/filelist_sort.h"
#include "compare/new_files.h"
#include "fido/node_address.h"
#include "fido/subjects.h"
#include "filelist/chosen_list.h"
#include "filelist/list_choice.h"
#include "netmail/outbound.h"
#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "platform/directory.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/input_file.h"
#include "platform/process.h"
#include "platform/rundir.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/cp437.h"
#include "userlist/name_lookup.h"
#include "userlist/userlist_index.h"

#ifndef VARO_BUILD_INFO
#define VARO_BUILD_INFO "unknown build"
#endif

namespace app {

namespace {

constexpr const char* kVersion = "VARO 1.40";
constexpr const char* kReportName = "differ.txt";
constexpr const char* kDefaultSysop = "Sysop";
constexpr std::size_t kNameChars = 14;      // as the request buffer holds them
constexpr std::size_t kPasswordChars = 21;  // as the viewer takes them

struct OptionForm {
    std::string_view name;
    bool takesValue = false;
};

struct CommandForm {
    std::string_view name;
    std::span<const OptionForm> options;
    std::size_t leastOperands = 0;
    std::size_t mostOperands = 0;
};

constexpr OptionForm kRequestOptions[] = {
    {"to", true}, {"password", true}, {"crash", false}, {"hold", false}, {"direct", false},
};
constexpr OptionForm kCompareOptions[] = {{"output", true}};

// An address and at least one name; the list of a comparison; a lookup.
constexpr std::array<CommandForm, 3> kCommands{{
    {"request", kRequestOptions, 2, 1 + request::kMaxEntries},
    {"compare", kCompareOptions, 2, 2},
    {"lookup", {}, 1, 1},
}};

constexpr const char* kUsage =
    "Usage: varo                     the screens\n"
    "       varo request ADDRESS [--to NAME] [--password PW] [--crash | --hold]\n"
    "                    [--direct] NAME...\n"
    "       varo compare NEWLIST OLDLIST [--output FILE]\n"
    "       varo lookup NAME-OR-ADDRESS\n"
    "       varo --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "  request   writes a file request for ADDRESS (a node, a point, another\n"
    "            zone; short forms are completed from the own address) as the\n"
    "            screens do: netmail messages, or with mailer type binkd the\n"
    "            outbound .req and its poll. Prints each file written.\n"
    "    --to NAME        the sysop (default: the user list's name, else Sysop)\n"
    "    --password PW    the password of every name\n"
    "    --crash, --hold, --direct   the message status for this request\n"
    "  compare   reports the files of NEWLIST that OLDLIST lacks (archives are\n"
    "            unpacked) into differ.txt, or FILE, and prints them.\n"
    "  lookup    prints the user-list lines of a name's beginning or an address.\n"
    "\n"
    "Exit codes: 0 done, 1 a file could not be written or read, 2 bad usage.\n"
    "The settings file is VARO_SYS, else the program's path with .SYS.\n";

const CommandForm* findCommand(std::string_view name) {
    for (const CommandForm& form : kCommands) {
        if (form.name == name) return &form;
    }
    return nullptr;
}

const OptionForm* findOption(const CommandForm& form, std::string_view name) {
    for (const OptionForm& option : form.options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

ParsedCommand parseError(std::string error) {
    ParsedCommand parsed;
    parsed.error = std::move(error);
    return parsed;
}

ParsedCommand named(std::string_view command) {
    ParsedCommand parsed;
    parsed.command = command;
    return parsed;
}

bool isHelp(std::string_view word) { return word == "--help" || word == "-h"; }

void reportFailure(std::ostream& err, const std::string& line1, const std::string& line2) {
    reportLines(err, line1 + "\n" + line2);
}

int usageError(std::ostream& err, const std::string& error) {
    err << "varo: " << error << "\n" << kUsage;
    return kExitUsage;
}

// A text given on the command line, in the character set the program keeps.
std::string fromArgument(std::string_view word) { return ui::utf8ToCp437(word); }

bool hasBlankOrControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

// The settings the screens would use; a script cannot run the setup.
bool loadSettings(std::ostream& err) {
    settings::setSettingsPath(
        settings::deriveSettingsPath(platform::getEnv("VARO_SYS"), platform::executablePath()));
    switch (settings::readSettings()) {
        case settings::SettingsRead::Read:
        case settings::SettingsRead::ReadOnly:
            return true;
        case settings::SettingsRead::TooShort:
            reportFailure(err, "VARO.SYS prior version 1.40!!",
                          "Run varo without arguments first.");
            return false;
        case settings::SettingsRead::Missing:
            break;
    }
    reportFailure(err, "No VARO.SYS found!", "Run varo without arguments first.");
    return false;
}

// The open user list and the index that fits it: the stored one while the
// list is unchanged, else none (every search then reads the whole list).
struct UserList {
    platform::BinaryFile file;
    userlist::IndexTable index{};
};

std::optional<UserList> openUserList() {
    const std::string path = userlist::userlistFilePath();
    UserList list;
    platform::DosStamp stamp;
    if (path.empty() || !platform::fileDosStamp(path, stamp) ||
        !list.file.open(path, platform::OpenMode::Read)) {
        return std::nullopt;
    }
    const uint16_t stored = settings::config().userlistStamp;
    if (stored != 0 && stored == userlist::listStamp(stamp)) {
        list.index =
            userlist::indexTable(userlist::decodeIndexRecords(settings::readIndexRegion()));
    }
    return list;
}

// The trimmed lines of the list whose address is `address` (complete): all
// of them, or only the first, which the list is read no further than.
std::vector<std::string> linesOfAddress(UserList& list, const std::string& address,
                                        bool firstOnly) {
    const std::string own = platform::trimmed(settings::config().ownAddress);
    std::vector<std::string> lines;
    for (userlist::AddressLine hit;;) {
        hit = userlist::findAddressLine(list.file, address, own, {}, hit.next);
        if (hit.end != userlist::AddressScan::Found) break;
        lines.push_back(platform::trimmed(hit.line));
        if (firstOnly) break;
    }
    return lines;
}

// The target as the screens complete it; empty when it is no address.
std::string completedAddress(const std::string& typed) {
    std::string address = platform::trimmed(typed);
    if (!fido::isAddressText(address)) return {};
    fido::completeAddress(address, platform::trimmed(settings::config().ownAddress));
    return fido::isFullAddress(address) ? address : std::string();
}

// The sysop of `address` in the user list, given names first; none when
// there is no list or no line.
std::optional<std::string> sysopFromUserList(const std::string& address) {
    if (settings::config().userlistPath.empty()) return std::nullopt;
    std::optional<UserList> list = openUserList();
    if (!list) return std::nullopt;
    const std::vector<std::string> lines = linesOfAddress(*list, address, true);
    if (lines.empty()) return std::nullopt;
    return userlist::sysopOfLine(lines.front());
}

// Crash and Hold exclude each other; given ones replace the settings' choice.
std::optional<fido::StatusFlags> statusFlagsFor(const ParsedCommand& parsed,
                                                fido::StatusFlags configured) {
    constexpr fido::StatusFlags kChosen = fido::kFlagCrash | fido::kFlagHold | fido::kFlagDirect;
    if (parsed.has("crash") && parsed.has("hold")) return std::nullopt;
    if (!parsed.has("crash") && !parsed.has("hold") && !parsed.has("direct")) return configured;
    fido::StatusFlags flags = configured & ~kChosen;
    if (parsed.has("crash")) flags |= fido::kFlagCrash;
    if (parsed.has("hold")) flags |= fido::kFlagHold;
    if (parsed.has("direct")) flags |= fido::kFlagDirect;
    return flags;
}

// The names must each make one word of a request.
std::optional<std::string> badName(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name.empty() || name.size() > kNameChars || hasBlankOrControl(name) ||
            name.front() == '!') {
            return "Not a file name to request: " + name;
        }
    }
    return std::nullopt;
}

void printFiles(std::ostream& out, const netmail::WriteResult& result) {
    for (const std::string& file : result.files) out << file << "\n";
}

// Every subject as a message of its own, as the generate dialog writes them;
// the first failure stops, the messages written stay.
int writeMessages(const std::vector<std::string>& names, const std::string& password,
                  const netmail::RequestTarget& target, std::ostream& out, std::ostream& err) {
    const std::vector<fido::Subject> subjects = fido::packSubjects("", names, password);
    std::size_t written = 0;
    for (const fido::Subject& subject : subjects) {
        const netmail::WriteResult result = netmail::storeRequestMessage(subject.text, target);
        if (!result.written()) {
            reportFailure(err, result.failure, result.remedy);
            if (written > 0) {
                reportFailure(err,
                              std::to_string(written) + " of " + std::to_string(subjects.size()) +
                                  " request messages were written.",
                              "");
            }
            return kExitFailed;
        }
        printFiles(out, result);
        ++written;
    }
    return kExitOk;
}

// A request as the words give it, checked; `error` says what is wrong.
struct RequestWords {
    std::string address;  // completed
    std::vector<std::string> names;
    std::string password;  // " !" and the password, or empty
    std::string sysop;     // empty: from the user list
    fido::StatusFlags flags = fido::kDefaultStatusFlags;
    std::string error;
};

RequestWords requestWords(const ParsedCommand& parsed) {
    RequestWords words;
    const auto fail = [&words](std::string error) {
        words.error = std::move(error);
        return words;
    };
    words.address = completedAddress(parsed.operands.front());
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        words.names.push_back(fromArgument(parsed.operands[i]));
    }
    if (const std::optional<std::string> bad = badName(words.names)) return fail(*bad);
    const std::string password = fromArgument(parsed.value("password"));
    if (parsed.has("password") &&
        (password.empty() || password.size() > kPasswordChars || hasBlankOrControl(password))) {
        return fail("Not a request password: " + parsed.value("password"));
    }
    if (!password.empty()) words.password = " !" + password;
    const std::optional<fido::StatusFlags> flags =
        statusFlagsFor(parsed, settings::config().statusFlags);
    if (!flags) return fail("--crash and --hold exclude each other");
    words.flags = *flags;
    words.sysop = platform::trimmed(fromArgument(parsed.value("to")));
    if (parsed.has("to") && words.sysop.empty()) return fail("--to needs a name");
    return words;
}

// binkd's outbound takes the whole request at once, and then its thanks.
int writeIntoOutbound(const RequestWords& words, const netmail::RequestTarget& target,
                      std::ostream& out, std::ostream& err) {
    const netmail::WriteResult result = netmail::storeRequestInOutbound(
        netmail::requestLines("", words.names, words.password), target);
    if (!result.written()) {
        reportFailure(err, result.failure, result.remedy);
        return kExitFailed;
    }
    printFiles(out, result);
    // The request stands even when its thanks could not be written.
    const netmail::WriteResult thanks = netmail::storeThanksMessage(target);
    printFiles(out, thanks);
    if (!thanks.written()) reportFailure(err, thanks.failure, thanks.remedy);
    return kExitOk;
}

int runRequest(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
    if (!loadSettings(err)) return kExitFailed;
    const RequestWords words = requestWords(parsed);
    // Nothing is written to an address that is not one.
    if (words.address.empty()) {
        reportFailure(err, "Invalid Adress!", parsed.operands.front());
        return kExitUsage;
    }
    if (!words.error.empty()) return usageError(err, words.error);
    settings::Config& c = settings::config();
    c.statusFlags = words.flags;  // for this request only: the file is not written
    const netmail::RequestTarget target{
        words.address, words.sysop.empty()
                           ? sysopFromUserList(words.address).value_or(kDefaultSysop)
                           : words.sysop};
    const int code = settings::usesOutbound(c)
                         ? writeIntoOutbound(words, target, out, err)
                         : writeMessages(words.names, words.password, target, out, err);
    if (netmail::rescanPending()) netmail::runRescanCommand();
    return code;
}

// A path as it names the file from the directory the command started in.
std::string absolutePath(const std::string& path, const std::string& from) {
    return !path.empty() && path.front() == '/' ? path : platform::joinPath(from, path);
}

// The list itself, or the file unpacked from it into the slot's directory;
// empty when unpacking failed.
std::string listToCompare(const std::string& path, filelist::UnpackSlot slot) {
    const int packer = filelist::packerIndexOf(path);
    if (packer < 0) return path;
    filelist::ChosenList& chosen = filelist::chosenList();
    (slot == filelist::UnpackSlot::New ? chosen.unpackedNew : chosen.unpackedOld) = true;
    std::string unpacked =
        filelist::unpackList(slot, path, settings::config().packers[packer].command);
    platform::trim(unpacked);
    return platform::fileExists(unpacked) ? unpacked : std::string();
}

// The report made in the run directory, put where it was asked for: made
// anew beside it and renamed to its name, so that a link of that name is
// replaced, never written through (as the screens make "differ.txt").
bool deliverReport(const std::vector<uint8_t>& report, const std::string& output) {
    if (report.empty()) return !platform::fileExists(output) || platform::removeFile(output);
    const std::string temporary = output + ".varo-" + std::to_string(platform::ownProcessId());
    platform::BinaryFile file;
    if (!file.open(temporary, platform::OpenMode::CreateNew)) return false;
    platform::TempFileGuard inProgress(temporary);
    bool written = file.write(report.data(), report.size());
    written = file.close() && written;
    if (!written || (platform::fileExists(output) && !platform::removeFile(output)) ||
        !platform::renameFile(temporary, output)) {
        return false;
    }
    inProgress.release();
    return true;
}

void printLines(std::ostream& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) out << ui::cp437ToUtf8(line) << "\n";
}

void printReport(std::ostream& out, const std::vector<uint8_t>& report) {
    std::vector<std::string> lines;
    std::string_view rest(reinterpret_cast<const char*>(report.data()), report.size());
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find("\r\n"), rest.size());
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 2, rest.size()));
    }
    printLines(out, lines);
}

// The comparison of the screens, run where its "differ.txt" disturbs no file
// of the operator's.
std::optional<std::vector<uint8_t>> compareIn(const std::string& workDirectory,
                                              const std::string& newList,
                                              const std::string& oldList) {
    const std::string started = platform::currentDirectory();
    if (!platform::changeDirectory(workDirectory)) return std::nullopt;
    std::optional<std::vector<uint8_t>> report;
    if (std::optional<compare::SortedOldList> lists = compare::sortOldFilelist(newList, oldList)) {
        if (const std::optional<int64_t> found = compare::reportNewFiles(*lists)) {
            report.emplace();
            if (*found > 0 && !platform::readFile(kReportName, *report)) report.reset();
            platform::removeFile(kReportName);
        }
    }
    platform::changeDirectory(started);
    return report;
}

int runCompare(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
    // Plain lists need no settings; archives need the unpackers of them.
    settings::setSettingsPath(
        settings::deriveSettingsPath(platform::getEnv("VARO_SYS"), platform::executablePath()));
    settings::readSettings();
    const std::string here = platform::currentDirectory();
    const std::string output =
        absolutePath(parsed.has("output") ? parsed.value("output") : kReportName, here);
    if (platform::isDirectory(output)) {
        reportFailure(err, "Could not open:", output);
        return kExitFailed;
    }
    const std::string& work = platform::runDirectory();
    if (work.empty()) {
        reportFailure(err, "Could not open:", "the private temporary directory");
        return kExitFailed;
    }
    filelist::ChosenList& chosen = filelist::chosenList();
    chosen.unpackedNew = false;
    chosen.unpackedOld = false;
    const std::string lists[2] = {absolutePath(parsed.operands[0], here),
                                  absolutePath(parsed.operands[1], here)};
    // Told here with the whole path, which a box on the screen may cut.
    for (const std::string& list : lists) {
        if (platform::InputFile file; !file.open(list)) {
            reportFailure(err, "Could not open:", list);
            return kExitFailed;
        }
    }
    const std::string newList = listToCompare(lists[0], filelist::UnpackSlot::New);
    const std::string oldList =
        newList.empty() ? std::string() : listToCompare(lists[1], filelist::UnpackSlot::Old);
    std::optional<std::vector<uint8_t>> report;
    if (newList.empty() || oldList.empty()) {
        reportFailure(err, "Could not unpack:", newList.empty() ? lists[0] : lists[1]);
    } else {
        report = compareIn(work, newList, oldList);
    }
    filelist::removeTempDirs();
    if (!report) return kExitFailed;
    if (!deliverReport(*report, output)) {
        reportFailure(err, "Could not write:", output);
        return kExitFailed;
    }
    printReport(out, *report);
    return kExitOk;
}

int runLookup(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
    if (!loadSettings(err)) return kExitFailed;
    std::optional<UserList> list;
    if (!settings::config().userlistPath.empty()) list = openUserList();
    if (!list) {
        reportFailure(err, "Wrong path to FIDOUSER.LST specified!",
                      "Automatic name lookup disabled!");
        return kExitFailed;
    }
    const std::string wanted = platform::trimmed(fromArgument(parsed.operands.front()));
    const std::string address = completedAddress(wanted);
    std::vector<std::string> lines;
    bool tooMany = false;
    if (!address.empty()) {
        lines = linesOfAddress(*list, address, false);
    } else {
        const userlist::NameMatches found = userlist::matchNames(list->file, list->index, wanted);
        lines = found.lines;
        tooMany = found.tooMany;
    }
    printLines(out, lines);
    if (lines.empty()) {
        if (address.empty()) {
            reportFailure(err, "No such catchword found in list",
                          "Try again or reindex FIDOUSER.LST");
        } else {
            reportFailure(err, "Could not find a name in", "your current FIDOUSER.LST");
        }
        return kExitFailed;
    }
    if (tooMany)
        reportFailure(err, "Found too many matching names!", "Be more specific - only 60 listed!");
    return kExitOk;
}

}  // namespace

bool ParsedCommand::has(std::string_view option) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& given) { return given.first == option; });
}

std::string ParsedCommand::value(std::string_view option) const {
    for (const auto& [name, value] : options) {
        if (name == option) return value;
    }
    return {};
}

ParsedCommand parseCommandLine(const std::vector<std::string>& words) {
    if (words.empty()) return parseError("no command given");
    // After "--" a word is an operand, whatever it looks like.
    const auto optionsEnd = std::find(words.begin(), words.end(), "--");
    if (std::any_of(words.begin(), optionsEnd, isHelp)) return named("help");
    if (words.front() == "--version") {
        if (words.size() > 1) return parseError("--version takes nothing more");
        return named("version");
    }
    const CommandForm* form = findCommand(words.front());
    if (!form) return parseError("unknown command: " + words.front());

    ParsedCommand parsed = named(words.front());
    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || word.size() < 2 || word.front() != '-') {
            parsed.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word.rfind("--", 0) != 0) return parseError("unknown option: " + word);
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
        const OptionForm* option = findOption(*form, name);
        if (!option) return parseError("unknown option: --" + name);
        if (parsed.has(name)) return parseError("--" + name + " given twice");
        std::string value;
        if (equals != std::string::npos) {
            if (!option->takesValue) return parseError("--" + name + " takes no value");
            value = word.substr(equals + 1);
        } else if (option->takesValue) {
            if (i + 1 >= words.size()) return parseError("--" + name + " needs a value");
            value = words[++i];
        }
        parsed.options.emplace_back(name, std::move(value));
    }
    if (parsed.operands.size() < form->leastOperands) {
        return parseError(std::string(form->name) + ": too few operands");
    }
    if (parsed.operands.size() > form->mostOperands) {
        return parseError(std::string(form->name) + ": too many operands");
    }
    return parsed;
}

int runCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    const ParsedCommand parsed = parseCommandLine(words);
    if (!parsed.error.empty()) return usageError(err, parsed.error);
    if (parsed.command == "help") {
        out << kUsage << kHelp;
        return kExitOk;
    }
    if (parsed.command == "version") {
        out << kVersion << "\n"
            << "build: " << VARO_BUILD_INFO << "\n";
        return kExitOk;
    }
    if (parsed.command == "request") return runRequest(parsed, out, err);
    if (parsed.command == "compare") return runCompare(parsed, out, err);
    return runLookup(parsed, out, err);
}

}  // namespace app
