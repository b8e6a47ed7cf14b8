/*
 * Turns the words of a command line into a checked command and runs it without the screens, ending
 * in an exit code. Parsing comes first and touches no file: the words are held against tables of
 * commands and options, and the first mistake is carried in the parsed result. Each command that
 * does work then builds a Run of its own, places it and reads the settings before anything that
 * depends on them, such as completing an address or opening the user list. Results go to `out` and
 * complaints to `err`, so a script can read the one without the other. The same parser also
 * decides whether the words start the screens instead.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "app/command_backend.h"
#include "app/nodelist_command.h"
#include "app/nodelist_unpacker.h"
#include "app/run.h"
#include "app/startup.h"
#include "compare/filelist_sort.h"
#include "compare/new_files.h"
#include "fido/file_request.h"
#include "fido/node_address.h"
#include "fido/subjects.h"
#include "filelist/chosen_list.h"
#include "filelist/list_choice.h"
#include "netmail/outbound.h"
#include "netmail/outbound_listing.h"
#include "netmail/request_log.h"
#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "platform/charset.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/input_file.h"
#include "platform/piece_splitter.h"
#include "platform/process.h"
#include "platform/rundir.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/child_run.h"
#include "ui/cp437.h"
#include "userlist/list_update.h"
#include "userlist/name_lookup.h"
#include "userlist/userlist_index.h"

#ifndef VARO_BUILD_INFO
// Without the macro from the build, --version still works and prints "build: unknown build".
#define VARO_BUILD_INFO "unknown build"
#endif

namespace app {

namespace {

constexpr const char* kVersion = "VARO 1.40";
// Used when compare gets no --output; it lands in the directory the command was started in.
constexpr const char* kReportName = "differ.txt";
// The last resort for the addressee, after --to and the user list.
constexpr const char* kDefaultSysop = "Sysop";
constexpr std::size_t kNameChars = 14;      // as the request buffer holds them
constexpr std::size_t kPasswordChars = 21;  // as the viewer takes them

// An option as the parser knows it. The name is kept without its two dashes, because takeOption
// strips them before it searches, and ParsedCommand stores and answers by the same bare name.
struct OptionForm {
    std::string_view name;
    bool takesValue = false;
};

// A command with the options it accepts after its name and the number of operands it needs, both
// bounds included. `options` only points at one of the constant tables below, so a form owns
// nothing and can be handed round by pointer.
struct CommandForm {
    std::string_view name;
    std::span<const OptionForm> options;
    std::size_t leastOperands = 0;
    std::size_t mostOperands = 0;
};

constexpr OptionForm kRequestOptions[] = {
    {"to", true},     {"password", true}, {"crash", false},
    {"hold", false},  {"direct", false},  {"force", false},
};
constexpr OptionForm kCompareOptions[] = {{"output", true}};
constexpr OptionForm kLookupOptions[] = {
    {"address", true}, {"sysop", true}, {"system", true}, {"place", true}};
constexpr OptionForm kNodelistOptions[] = {{"apply", true}, {"userlist", true}, {"layout", true}};
// Before the command, for the whole run; alone they start the screens.
constexpr OptionForm kRunOptions[] = {{"settings", true}, {"log", true}};

// An address and at least one name; the list of a comparison; a lookup (or
// a search option instead); the nodelist's options only; the list the
// screens start in; the waiting requests.
constexpr std::array<CommandForm, 6> kCommands{{
    {"request", kRequestOptions, 2, 1 + request::kMaxEntries},
    {"compare", kCompareOptions, 2, 2},
    {"lookup", kLookupOptions, 0, 1},
    {"nodelist", kNodelistOptions, 0, 0},
    {"view", {}, 1, 1},
    {"pending", {}, 0, 0},
}};
// Stands outside kCommands on purpose of the search: parseCommandLine takes it when no word
// follows the run's options, while a typed "screens" is not found and counts as an unknown
// command.
constexpr CommandForm kScreens{"screens", {}, 0, 0};

// Printed alone after a usage error, and ahead of kHelp for --help, so the two texts must read on
// from each other.
constexpr const char* kUsage =
    "Usage: varo [--settings FILE] [--log FILE]   the screens\n"
    "       varo [OPTIONS] view LIST\n"
    "       varo [OPTIONS] request ADDRESS [--to NAME] [--password PW] [--crash | --hold]\n"
    "                    [--direct] [--force] NAME...\n"
    "       varo [OPTIONS] compare NEWLIST OLDLIST [--output FILE]\n"
    "       varo [OPTIONS] lookup NAME-OR-ADDRESS\n"
    "       varo [OPTIONS] lookup --address TEXT | --sysop TEXT | --system TEXT | --place TEXT\n"
    "       varo [OPTIONS] nodelist --apply NODEDIFF | --userlist FILE [--layout ulc|goldnode]\n"
    "       varo [OPTIONS] pending\n"
    "       varo --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "  --settings FILE    the settings file (else VARO_SYS, the user's\n"
    "                     ~/.config/varo/VARO.SYS, /etc/varo/VARO.SYS, the program's)\n"
    "  --log FILE         the log (else VARO.LOG beside the settings; - stderr)\n"
    "  view      the screens, straight in the viewer on LIST (archives unpacked).\n"
    "  request   writes a file request for ADDRESS (a node, a point, another\n"
    "            zone; short forms are completed from the own address) as the\n"
    "            screens do: netmail messages, or with mailer type binkd the\n"
    "            outbound .req and its poll. Prints each file written.\n"
    "    --to NAME        the sysop (default: the user list's name, else Sysop)\n"
    "    --password PW    the password of every name\n"
    "    --crash, --hold, --direct   the message status for this request\n"
    "    --force          request from a node the nodelist lists without a\n"
    "                     file-request flag, Down, Hold or private (else exit 3)\n"
    "  compare   reports the files of NEWLIST that OLDLIST lacks (archives are\n"
    "            unpacked) into differ.txt, or FILE, and prints them.\n"
    "  lookup    prints the user-list lines of a name's beginning or an address.\n"
    "            With a nodelist as the user list, --address, --sysop, --system\n"
    "            and --place print the nodes whose field holds TEXT (any case):\n"
    "            address, system, place, sysop and flags, separated by tabs.\n"
    "  nodelist  --apply writes the next nodelist from the one the user-list path\n"
    "            names and NODEDIFF (packed ones are unpacked beside themselves\n"
    "            first), and prints its path; --userlist writes\n"
    "            FIDOUSER.LST from the nodelist (layout ulc, the default, or\n"
    "            goldnode) and prints its path.\n"
    "  pending   prints the requests waiting in binkd's outbound, one a line:\n"
    "            address, poll mode, names (a password as !***).\n"
    "\n"
    "Exit codes: 0 done, 1 a file could not be written or read, 2 bad usage,\n"
    "3 the request was not written: the nodelist says the node takes none.\n";

// The pointer leads into the constant table and stays valid for the whole run; null means that no
// command has this name. The match is exact, upper and lower case included.
const CommandForm* findCommand(std::string_view name) {
    for (const CommandForm& form : kCommands) {
        if (form.name == name) return &form;
    }
    return nullptr;
}

const OptionForm* findOption(std::span<const OptionForm> options, std::string_view name) {
    for (const OptionForm& option : options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// A result whose `error` is set carries nothing else of use, so callers test `error` before they
// look at the command, its options or its operands.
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

// The option at words[i] ("--name value" or "--name=value") into `parsed`,
// `i` past it; the error when it is none of `options` or badly given.
std::string takeOption(const std::vector<std::string>& words, std::size_t& i,
                       std::span<const OptionForm> options, ParsedCommand& parsed) {
    // `i` moves on at once, so it stands past the option whichever way this returns, and past the
    // value too when that is a word of its own.
    const std::string& word = words[i++];
    const std::size_t equals = word.find('=');
    // For "--to=Joe" the '=' is at 4, so the name is the 4 - 2 = 2 characters from position 2,
    // "to", and the value starts at 5. Without '=' the count is npos, which takes the rest of the
    // word.
    const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
    const OptionForm* option = findOption(options, name);
    if (!option) return "unknown option: --" + name;
    // A second value would be lost silently, since value() returns the first match.
    if (parsed.has(name)) return "--" + name + " given twice";
    std::string value;
    if (equals != std::string::npos) {
        // Even an empty value is refused here: "--crash=" is an error just as "--crash=yes" is.
        if (!option->takesValue) return "--" + name + " takes no value";
        value = word.substr(equals + 1);
    } else if (option->takesValue) {
        // The next word is the value whatever it looks like, so "--to --crash" names a sysop
        // "--crash". An empty value is possible as "--to=", and it is left to the command to
        // refuse it.
        if (i >= words.size()) return "--" + name + " needs a value";
        value = words[i++];
    }
    parsed.options.emplace_back(name, std::move(value));
    return {};
}

// A path as it names the file from the directory the command started in.
std::string absolutePath(const std::string& path, const std::string& from) {
    // The test for an empty path must come first, as front() may not be called on an empty string.
    return !path.empty() && path.front() == '/' ? path : platform::joinPath(from, path);
}

// What was not given keeps the value RunOptions starts with, so the places that use it can still
// choose their own default.
RunOptions runOptionsOf(const ParsedCommand& parsed) {
    RunOptions options;
    if (parsed.has("settings")) options.settings = parsed.value("settings");
    if (parsed.has("log")) options.log = parsed.value("log");
    return options;
}

// Returns the exit code so that a caller can report and leave in one statement.
int usageError(std::ostream& err, const std::string& error) {
    err << "varo: " << error << "\n" << kUsage;
    return kExitUsage;
}

// A text given on the command line, in the character set the program keeps.
std::string fromArgument(std::string_view word) { return ui::utf8ToCp437(word); }

// The extension of a file name, without its dot; empty when it has none.
std::string_view fileExtension(std::string_view path) {
    // The directory part is cut off first, so a dot in it does not count: "a.b/list" has no
    // extension, "lists/new.zip" has "zip". The result is a view, not a copy, and must be used
    // while the path's text still exists.
    const std::string_view name = platform::fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// The run placed as the screens would place it, its log saying once on
// `err` that it cannot be written.
void placeCommandRun(Run& run, const RunOptions& options, std::ostream& err) {
    // The log gets its place here before the notice is attached. The notice keeps a reference to
    // `err`, so the stream has to outlive the run; it does, as each command holds its Run as a
    // local and gets `err` from its caller.
    placeRun(run, settingsFactsOfRun(options.settings), options.log);
    run.log.setFailureNotice([&err](const platform::Log& log) {
        err << "varo: cannot write the log " << log.path() << ": "
            << platform::errorText(log.lastError()) << "\n";
    });
}

// A failure told on standard error and kept in the log.
void reportLogged(platform::Log& log, std::ostream& err, const std::string& line1,
                  const std::string& line2) {
    // `err` gets the two lines as lines of their own, the log a single entry: "Could not open:"
    // and "/tmp/a" become "Could not open: / /tmp/a". The texts are CP437 and the log is written
    // in UTF-8, hence the conversion.
    reportFailure(err, line1, line2);
    log.write(platform::LogMark::Error,
              ui::cp437ToUtf8(line2.empty() ? line1 : line1 + " / " + line2));
}

// The settings the screens would use; a script cannot run the setup.
bool loadSettings(Run& run, const RunOptions& options, std::ostream& err) {
    placeCommandRun(run, options, err);
    const std::string& path = run.settings.path;
    // Settings that can be read but not written are good enough, as the commands never save them.
    // Only `Missing` leaves the switch, because its message depends on whether a file is there at
    // all.
    switch (settings::readSettings(run.settings)) {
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
    // Tells a file that exists but cannot be read, with its reason, from one that is not there,
    // where the advice is to run the program once without arguments.
    if (platform::fileExists(path)) {
        reportFailure(err, "Could not read " + path + ":", settings::unreadableReason(path));
    } else {
        reportFailure(err, "No VARO.SYS found! (" + path + ")", "Run varo without arguments first.");
    }
    return false;
}

// The user list the settings name opened for lookups, a packed nodelist
// unpacked first; what the unpacking had to say goes to `err`.
bool openUserList(Run& run, std::ostream& err) {
    // The list is opened from the source found here, not from the path in the settings, since the
    // two may differ once a packed nodelist has been unpacked. runLookup gives up when this
    // returns false; runRequest goes on, as the list adds only a name and the nodelist's check
    // there.
    const userlist::ListUpdate found = userlist::findNodelist(
        run.settings.config.userlistPath,
        nodelistUnpacker(run.settings.config, run.chosen.unpackLimit));
    reportUnpacked(found.unpacked, err);
    return userlist::openForLookups(run.settings, run.users, found.source);
}

// The first line of the list, trimmed, whose address is `address`; the list
// is read no further.
std::optional<std::string> firstLineOfAddress(Run& run, const fido::NodeAddress& address) {
    // With a nodelist loaded its index answers directly. Otherwise the text file is scanned, with
    // the address written out in full and the own address beside it for the comparison. Every end
    // of the scan other than Found counts as no line.
    if (run.users.nodelist) return nodelistLineAt(run.users.nodelist->index, address);
    const userlist::AddressLine hit =
        userlist::findAddressLine(run.users.file, fido::formatAddress(address),
                                  platform::trimmed(run.settings.config.ownAddress));
    if (hit.end != userlist::AddressScan::Found) return std::nullopt;
    return platform::trimmed(hit.line);
}

// The target as the screens complete it, parsed; none when it is no address.
std::optional<fido::NodeAddress> completedAddress(const std::string& typed,
                                                  const settings::Config& c) {
    // The order matters: the text is trimmed, then tested, and only then completed in place from
    // the own address and parsed. No result means different things to the callers: runRequest
    // refuses the target, while runLookup takes the word for a name.
    std::string address = platform::trimmed(typed);
    if (!fido::isAddressText(address)) return std::nullopt;
    fido::completeAddress(address, platform::trimmed(c.ownAddress));
    return fido::parseFullAddress(address);
}

// The sysop of `address` in the user list opened, given names first; none
// when there is no list or no line.
std::optional<std::string> sysopFromUserList(Run& run, const fido::NodeAddress& address) {
    // A disabled list is not touched at all. An empty result is no failure for the caller, which
    // falls back on kDefaultSysop.
    if (run.users.disabled) return std::nullopt;
    const std::optional<std::string> line = firstLineOfAddress(run, address);
    if (!line) return std::nullopt;
    return userlist::sysopOfLine(*line);
}

// Crash and Hold exclude each other; given ones replace the settings' choice.
std::optional<fido::StatusFlags> statusFlagsFor(const ParsedCommand& parsed,
                                                fido::StatusFlags configured) {
    // The three bits the options speak for. The others in `configured` pass through untouched.
    constexpr fido::StatusFlags kChosen = fido::kFlagCrash | fido::kFlagHold | fido::kFlagDirect;
    // The conflict is looked for first, so nothing returned here can come from both options at
    // once.
    if (parsed.has("crash") && parsed.has("hold")) return std::nullopt;
    if (!parsed.has("crash") && !parsed.has("hold") && !parsed.has("direct")) return configured;
    // All three bits are cleared before the given ones are set, so one option replaces the whole
    // configured choice. With Hold and Direct configured, --crash leaves Crash alone; with Crash
    // configured, --direct leaves Direct alone.
    fido::StatusFlags flags = configured & ~kChosen;
    if (parsed.has("crash")) flags |= fido::kFlagCrash;
    if (parsed.has("hold")) flags |= fido::kFlagHold;
    if (parsed.has("direct")) flags |= fido::kFlagDirect;
    return flags;
}

// The names must each make one word of a request.
std::optional<std::string> badName(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // The length counts bytes of CP437, one for each character, so 14 is allowed and 15 is
        // not. A '!' in front would make the word look like a password, which is how one is marked
        // in a request. The test for an empty name stands before front().
        if (name.empty() || name.size() > kNameChars || fido::holdsBlankOrControl(name) ||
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
int writeMessages(const netmail::Sender& from, const fido::FileRequest& request, platform::Log& log,
                  std::ostream& out, std::ostream& err) {
    // The names are spread over as many subjects as they need, and all subjects are known before
    // the first message is stored, so a failure can say how many were planned.
    const std::vector<fido::Subject> subjects = fido::packSubjects(request.names);
    std::size_t written = 0;
    for (const fido::Subject& subject : subjects) {
        const netmail::WriteResult result =
            netmail::storeRequestMessage(from, subject.text, request.target);
        if (!result.written()) {
            reportLogged(log, err, result.failure, result.remedy);
            // If the second of three messages fails, a further report says "1 of 3 request
            // messages were written."; if the first fails, there is nothing to add. The files of
            // the earlier messages have already been printed.
            if (written > 0) {
                reportLogged(log, err,
                             std::to_string(written) + " of " + std::to_string(subjects.size()) +
                                 " request messages were written.",
                             "");
            }
            return kExitFailed;
        }
        netmail::logWritten(log, result);
        printFiles(out, result);
        ++written;
    }
    return kExitOk;
}

// A request as the words give it, checked; `error` says what is wrong.
struct RequestWords {
    std::optional<fido::NodeAddress> target;  // completed
    std::vector<fido::RequestedName> names;
    std::string sysop;  // empty: from the user list
    fido::StatusFlags flags = fido::kDefaultStatusFlags;
    std::string error;
};

RequestWords requestWords(const ParsedCommand& parsed, const settings::Config& c) {
    RequestWords words;
    // Returns a copy of `words` as filled so far. The target is set before the first use of this,
    // so runRequest sees a bad address even when a name is wrong as well.
    const auto fail = [&words](std::string error) {
        words.error = std::move(error);
        return words;
    };
    words.target = completedAddress(parsed.operands.front(), c);
    // A name or password is sent in CP437: a character it lacks would go out
    // as '?', which a mailer takes for any character.
    std::vector<std::string> names;
    // Operand 0 is the address. The command table asks for at least two operands, so there is at
    // least one name here.
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        const std::optional<std::string> name = platform::toCp437Exact(parsed.operands[i]);
        if (!name) return fail("Not a file name to request: " + parsed.operands[i]);
        names.push_back(*name);
    }
    // Checked after the conversion, so that the length limit counts characters: an accented letter
    // is two bytes in UTF-8 but one in CP437.
    if (const std::optional<std::string> bad = badName(names)) return fail(*bad);
    const std::optional<std::string> password = platform::toCp437Exact(parsed.value("password"));
    // A missing option and an empty one both give an empty text, so has() decides: without
    // --password the empty text is fine, while "--password=" is refused.
    if (parsed.has("password") &&
        (!password || password->empty() || password->size() > kPasswordChars ||
         fido::holdsBlankOrControl(*password))) {
        return fail("Not a request password: " + parsed.value("password"));
    }
    // The one password goes with every name; an empty one means none.
    for (const std::string& name : names) words.names.push_back({name, password.value_or("")});
    const std::optional<fido::StatusFlags> flags = statusFlagsFor(parsed, c.statusFlags);
    if (!flags) return fail("--crash and --hold exclude each other");
    words.flags = *flags;
    // The header holds CP437: a name it cannot hold would go out as '?'.
    const std::optional<std::string> sysop = platform::toCp437Exact(parsed.value("to"));
    if (!sysop) return fail("--to holds characters a message cannot carry: " + parsed.value("to"));
    words.sysop = platform::trimmed(*sysop);
    // An empty `sysop` later means "look in the user list", so a --to that holds only blanks has
    // to be refused here or it would pass as not given.
    if (parsed.has("to") && words.sysop.empty()) return fail("--to needs a name");
    return words;
}

// binkd's outbound takes the whole request at once, and then its thanks.
int writeIntoOutbound(const netmail::Sender& from, const fido::FileRequest& request, Run& run,
                      std::ostream& out, std::ostream& err) {
    const netmail::WriteResult result =
        netmail::storeRequestInOutbound(from, request, run.busyWait);
    // Leaving here keeps thanks from being written for a request that does not stand.
    if (!result.written()) {
        reportLogged(run.log, err, result.failure, result.remedy);
        return kExitFailed;
    }
    netmail::logWritten(run.log, result);
    printFiles(out, result);
    // The request stands even when its thanks could not be written.
    const netmail::WriteResult thanks = netmail::storeThanksMessage(from, request.target);
    netmail::logWritten(run.log, thanks);
    printFiles(out, thanks);
    // A failure of the thanks is told and logged, but the exit code stays 0 because it speaks for
    // the request.
    if (!thanks.written()) reportLogged(run.log, err, thanks.failure, thanks.remedy);
    return kExitOk;
}

// The mailer's rescan command, run directly: a failure makes the request's
// exit code 1, as the mailer may not have seen it.
int rescan(const settings::Config& c, platform::Log& log, std::ostream& err) {
    // Three outcomes are told apart below: no command was run, which is fine; the command could
    // not be started; or it started and failed. The last two give exit code 1, although the
    // request's files are already written and printed.
    const netmail::RescanResult result = netmail::runRescanCommand(c, platform::runCommand);
    netmail::logRescan(log, c, result);
    if (!result.ran) return kExitOk;
    if (result.run.status != platform::RunStatus::Ok) {
        reportLines(err, "Could not start the rescan command: " +
                             ui::interpreterFailureText(result.run));
        return kExitFailed;
    }
    if (!result.failed()) return kExitOk;
    reportFailure(err, netmail::rescanFailure(result), netmail::rescanRemedy(c));
    return kExitFailed;
}

// The settings come first because completing the address and choosing the flags need them. Then
// everything that can refuse the request is asked before the first file is written: the words, the
// sender, and last the nodelist, which needs the user list opened. After the writing only the
// rescan is left, and it is reached only when all files of the request were written.
int runRequest(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
    Run run;
    if (!loadSettings(run, runOptionsOf(parsed), err)) return kExitFailed;
    const settings::Config& c = run.settings.config;
    const RequestWords words = requestWords(parsed, c);
    // Nothing is written to an address that is not one.
    if (!words.target) {
        reportFailure(err, "Invalid Adress!", parsed.operands.front());
        return kExitUsage;
    }
    if (!words.error.empty()) return usageError(err, words.error);
    std::optional<netmail::Sender> from =
        netmail::senderOf(c, netmail::thanksTemplatePath(run.settings.path), run.numbers);
    // There is no sender when the settings do not give a usable one; the words on the command line
    // are not to blame, so this is exit code 1 and not a usage error.
    if (!from) {
        const netmail::WriteResult bad = netmail::badRequestParameters();
        reportLogged(run.log, err, bad.failure, bad.remedy);
        return kExitFailed;
    }
    from->flags = words.flags;  // for this request only: the file is not written
    openUserList(run, err);
    const fido::NodeAddress& target = *words.target;
    // Anything other than kExitOk is the exit code to end with; --force is passed along so that
    // the check can let the node through.
    if (const int checked = checkNodelistTarget(run.users, target, parsed.has("force"), err);
        checked != kExitOk) {
        return checked;
    }
    // The user list is searched only when --to gave no name, so a given name is never replaced.
    const std::string sysop =
        words.sysop.empty() ? sysopFromUserList(run, target).value_or(kDefaultSysop)
                            : words.sysop;
    const fido::FileRequest request{{target, sysop}, words.names};
    netmail::logRequest(run.log, request);
    // The request goes out whole into the outbound or as one or more netmail messages, depending
    // on the settings. Both writers have already told their failure when they return something
    // other than kExitOk.
    const int code = settings::usesOutbound(c) ? writeIntoOutbound(*from, request, run, out, err)
                                               : writeMessages(*from, request, run.log, out, err);
    if (code != kExitOk) return code;
    return rescan(c, run.log, err);
}

// The list itself, or the file unpacked from it into the slot's directory;
// empty, with the reason told, when it could not be unpacked.
std::string listToCompare(const std::string& path, filelist::UnpackSlot slot,
                          const settings::Config& c, filelist::UnpackDirs& unpacked,
                          std::ostream& err) {
    // A negative index means that the name is not that of a known archive, and the path is
    // returned as it came.
    const int packer = filelist::packerIndexOf(path);
    if (packer < 0) return path;
    const std::string& command = c.packers[packer].command;
    if (platform::trimmed(command).empty()) {
        reportFailure(err, "no unpacker set for " + platform::toUpperAscii(fileExtension(path)) +
                               " lists", "");
        return {};
    }
    // The slot is registered before unpacking starts, so that the caller's remove() also covers
    // what a failed attempt leaves behind.
    unpacked.use(slot);
    // Remembers whether the unpacking has explained itself, so that the general message below is
    // added only when nothing else was said.
    bool told = false;
    std::string list = filelist::unpackList(
        slot, path, command, 0, [&err, &told](std::string_view line1, std::string_view line2) {
            reportFailure(err, std::string(line1), std::string(line2));
            told = true;
        });
    platform::trim(list);
    // Whether the file is really there decides about success, not the text returned. The empty
    // text at the end is the sign of failure that runCompare tests for.
    if (platform::fileExists(list)) return list;
    if (!told) reportFailure(err, "Could not unpack:", path);
    return {};
}

void printLines(std::ostream& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) out << ui::cp437ToUtf8(line) << "\n";
}

// The report as it lies on disk, read in blocks, so that a report of any
// size is never held whole: the lines of a UTF-8 list as they are, those of
// any other in UTF-8 from CP437; each line's end as one line feed.
bool printReport(std::ostream& out, const std::string& path) {
    // The file is read twice. The first pass only finds out whether the whole text is UTF-8, which
    // must be known before the first line is printed, as the deciding byte may stand near the end.
    // The second pass prints. False means that the file could not be opened.
    platform::BinaryFile report;
    if (!report.open(path, platform::OpenMode::Read)) return false;
    constexpr std::size_t kBlockBytes = 256 * 1024;
    // The buffer is left uninitialised because each read fills the part that is then looked at.
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    // Starts at the beginning each time, which is what makes the second pass possible. A block
    // that is not full is the last: 600000 bytes come as 262144, 262144 and 75712. A size that is
    // an exact multiple ends with an empty block.
    const auto forEachBlock = [&](auto&& onBlock) {
        report.seek(0);
        for (;;) {
            const std::size_t got = report.read(block.get(), kBlockBytes);
            onBlock(std::string_view(block.get(), got));
            if (got < kBlockBytes) break;
        }
    };
    platform::Utf8Check check;
    forEachBlock([&](std::string_view bytes) { check.feed(bytes); });
    const bool utf8 = check.isUtf8Text();
    // Collects the lines completed within one block and is written out and emptied after each, so
    // memory stays bounded by the block and not by the report.
    std::string printed;
    const auto onLine = [&](const platform::LinePiece& piece) {
        // Line ends of either kind are cut off and a single '\n' put back, so "A.ZIP\r\n" is
        // printed as "A.ZIP\n".
        std::string_view line = piece.bytes;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (utf8) {
            printed += line;
        } else {
            printed += ui::cp437ToUtf8(line);
        }
        printed += '\n';
    };
    platform::PieceSplitter lines(platform::kMaxLineBytes);
    forEachBlock([&](std::string_view bytes) {
        lines.feed(bytes, onLine);
        out << printed;
        printed.clear();
    });
    // Hands over a last line without a line end, which the splitter still holds after the final
    // block. It lands in `printed`, so one more write has to follow.
    lines.finish(onLine);
    out << printed;
    return true;
}

// The comparison of the screens without their windows and work files, its
// report written straight to `output` (under a temporary name beside it,
// renamed over it when complete). The number of new files, or nothing when
// it failed (told on `err`).
std::optional<int64_t> compareInto(const std::string& output, const std::string& newList,
                                   const std::string& oldList, std::ostream& err) {
    const compare::FailureSink told = [&err](std::string_view line1, std::string_view line2) {
        reportFailure(err, std::string(line1), std::string(line2));
    };
    // The first of two steps: its result is the input of reportNewFiles. An empty result has
    // already been explained through `told`, so nothing is added here.
    std::optional<compare::SortedOldList> lists =
        compare::sortOldFilelist(newList, oldList, told, compare::CompareMode::CommandLine);
    if (!lists) return std::nullopt;
    return compare::reportNewFiles(*lists, told, output, compare::CompareMode::CommandLine);
}

// Everything that can be checked cheaply is checked before the work starts: the output's place,
// the temporary directory and both lists. Only then are archives unpacked, the lists compared, the
// unpacked files removed and the report printed from disk.
int runCompare(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
    // Plain lists need no settings; archives need the unpackers of them.
    Run run;
    placeCommandRun(run, runOptionsOf(parsed), err);
    settings::readSettings(run.settings);
    // All paths are fixed against this directory at once, so the messages and the log name the
    // files in full.
    const std::string here = platform::currentDirectory();
    const std::string output =
        absolutePath(parsed.has("output") ? parsed.value("output") : kReportName, here);
    // The finished report is renamed over this path, which cannot work when it is a directory;
    // saying so now saves the whole comparison.
    if (platform::isDirectory(output)) {
        reportLogged(run.log, err, "Could not open:", output);
        return kExitFailed;
    }
    if (platform::runDirectory().empty()) {
        reportLogged(run.log, err, "Could not open:", "the private temporary directory");
        return kExitFailed;
    }
    const std::string lists[2] = {absolutePath(parsed.operands[0], here),
                                  absolutePath(parsed.operands[1], here)};
    // Told here with the whole path, which a box on the screen may cut.
    for (const std::string& list : lists) {
        if (platform::InputFile file; !file.open(list)) {
            reportLogged(run.log, err, "Could not open:", list);
            return kExitFailed;
        }
    }
    filelist::UnpackDirs unpacked;
    const settings::Config& c = run.settings.config;
    const std::string newList =
        listToCompare(lists[0], filelist::UnpackSlot::New, c, unpacked, err);
    // The second list is left alone when the first could not be had, so one failure gives one
    // message.
    const std::string oldList =
        newList.empty() ? std::string()
                        : listToCompare(lists[1], filelist::UnpackSlot::Old, c, unpacked, err);
    std::optional<int64_t> found;
    if (!newList.empty() && !oldList.empty()) found = compareInto(output, newList, oldList, err);
    // Must come after the comparison, which reads the unpacked lists, and before the return below,
    // so that a failed comparison leaves nothing behind either.
    unpacked.remove();
    if (!found) return kExitFailed;
    // No value is a failure, but 0 is a result: the log then gets an empty report name, nothing is
    // printed and the exit code is 0.
    run.log.write(platform::LogMark::Event,
                  compare::comparisonLogText({lists[0], lists[1], *found, *found > 0 ? output : ""}));
    if (*found > 0 && !printReport(out, output)) {
        reportLogged(run.log, err, "Could not open:", output);
        return kExitFailed;
    }
    return kExitOk;
}

int runLookup(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
    // Wrong words are refused before any settings are read, so a usage error shows even on a
    // machine that has none.
    if (const std::string bad = lookupWordsError(parsed); !bad.empty()) return usageError(err, bad);
    Run run;
    if (!loadSettings(run, runOptionsOf(parsed), err)) return kExitFailed;
    if (!openUserList(run, err)) {
        reportFailure(err, "Wrong path to FIDOUSER.LST specified!",
                      "Automatic name lookup disabled!");
        return kExitFailed;
    }
    // Has to stand before operands.front(): the table allows a lookup without operands, and a
    // search by option is the case that has none.
    if (isNodelistSearch(parsed)) return searchNodelist(run.users, parsed, out, err);
    const settings::Config& c = run.settings.config;
    const std::string wanted = platform::trimmed(fromArgument(parsed.operands.front()));
    // One word serves for both kinds of lookup. If it can be completed to an address, at most one
    // line is found; otherwise it is taken as a name, which may match many.
    const std::optional<fido::NodeAddress> address = completedAddress(wanted, c);
    std::vector<std::string> lines;
    bool tooMany = false;
    if (address) {
        if (std::optional<std::string> line = firstLineOfAddress(run, *address)) {
            lines.push_back(std::move(*line));
        }
    } else {
        const userlist::NameMatches found = userlist::matchListNames(run.users, wanted);
        lines = found.lines;
        tooMany = found.tooMany;
    }
    // The lines go out before any complaint. Too many matches still end with exit code 0, as the
    // ones listed are good; no line at all is exit code 1.
    printLines(out, lines);
    if (lines.empty()) {
        if (!address) {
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

// Only checks the words and loads the settings, then hands over. The user list is not opened, as
// the command works on the nodelist files themselves.
int runNodelist(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
    if (const std::string bad = nodelistWordsError(parsed); !bad.empty()) {
        return usageError(err, bad);
    }
    Run run;
    if (!loadSettings(run, runOptionsOf(parsed), err)) return kExitFailed;
    return runNodelistCommand(run.settings.config, parsed,
                              nodelistUnpacker(run.settings.config, run.chosen.unpackLimit), out,
                              err);
}

// The requests waiting in binkd's outbound, one a line. Other mailers keep
// their requests as netmail, which Edit > Message lists: said, not an error.
int runPending(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
    Run run;
    if (!loadSettings(run, runOptionsOf(parsed), err)) return kExitFailed;
    const settings::Config& c = run.settings.config;
    if (!settings::usesOutbound(c)) {
        reportLines(err, "pending lists binkd's outbound; the mailer type is " +
                             platform::trimmed(c.mailerType) + ": see Edit > Message");
        return kExitOk;
    }
    const std::string outbound = platform::trimmed(c.outboundPath);
    // A blank path counts as not found. An outbound that exists but holds no request is no error:
    // nothing is printed and the exit code is 0.
    if (outbound.empty() || !platform::isDirectory(outbound)) {
        reportFailure(err, "Outbound not found!", outbound);
        return kExitFailed;
    }
    // The listing needs the own zone beside the directory; it is taken from the own address in the
    // settings.
    const uint16_t ownZone = fido::parseNodeAddress(c.ownAddress).zone;
    for (const netmail::WaitingRequest& waiting : netmail::listWaitingRequests(outbound, ownZone)) {
        out << ui::cp437ToUtf8(netmail::waitingLine(waiting)) << "\n";
    }
    return kExitOk;
}

}  // namespace

bool ParsedCommand::has(std::string_view option) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& given) { return given.first == option; });
}

// Gives an empty text both for an option that is absent and for one given empty; where the
// difference matters, has() must be asked too.
std::string ParsedCommand::value(std::string_view option) const {
    for (const auto& [name, value] : options) {
        if (name == option) return value;
    }
    return {};
}

// Works in a fixed order: help, version, the run's options, the command, then its options and
// operands in any mixture, and last the number of operands. The first mistake ends it.
ParsedCommand parseCommandLine(const std::vector<std::string>& words) {
    if (words.empty()) return parseError("no command given");
    // After "--" a word is an operand, whatever it looks like.
    const auto optionsEnd = std::find(words.begin(), words.end(), "--");
    // Help wins over every mistake, so "bogus --help" prints the help. Only words before "--"
    // count: "request 2:240/5 -- --help" asks for a file called "--help".
    if (std::any_of(words.begin(), optionsEnd, isHelp)) return named("help");
    // Recognised only as the first word; after a run option it is an unknown option.
    if (words.front() == "--version") {
        if (words.size() > 1) return parseError("--version takes nothing more");
        return named("version");
    }
    ParsedCommand parsed;
    std::size_t i = 0;
    // The run's options come before the command.
    while (i < words.size() && words[i].starts_with("--") && words[i] != "--") {
        // These options share one list with the command's own. No name occurs in both tables, so
        // the test for doubles cannot mix them up. After the command they are unknown: "pending
        // --log x" is an error.
        if (const std::string error = takeOption(words, i, kRunOptions, parsed); !error.empty()) {
            return parseError(error);
        }
    }
    // Stays in force when only run options were given. A leading "--" does not count as the end of
    // the options here: it is looked up as a command and refused.
    const CommandForm* form = &kScreens;
    if (i < words.size()) {
        form = findCommand(words[i]);
        if (!form) return parseError("unknown command: " + words[i]);
        ++i;
    }
    parsed.command = form->name;
    bool optionsEnded = false;
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The empty word and a single "-" are operands, not options. Once "--" has been seen
        // everything is, a second "--" included.
        if (optionsEnded || word.size() < 2 || word.front() != '-') {
            parsed.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // There are no short options apart from -h, which was dealt with above.
        if (word.rfind("--", 0) != 0) return parseError("unknown option: " + word);
        if (const std::string error = takeOption(words, i, form->options, parsed); !error.empty()) {
            return parseError(error);
        }
        --i;  // takeOption went past it
    }
    if (parsed.operands.size() < form->leastOperands) {
        return parseError(std::string(form->name) + ": too few operands");
    }
    if (parsed.operands.size() > form->mostOperands) {
        return parseError(std::string(form->name) + ": too many operands (at most " +
                          std::to_string(form->mostOperands - form->leastOperands + 1) +
                          (form->name == "request" ? " names)" : ")"));
    }
    return parsed;
}

// Says whether the words start the screens. No value means that they are for runCommandLine, and
// that includes faulty ones, which are parsed again there so that the error gets told.
std::optional<ScreenStart> screenStartOf(const std::vector<std::string>& words) {
    // Has to be handled first, because parseCommandLine treats an empty line as an error while
    // here it means the screens with their defaults.
    if (words.empty()) return ScreenStart{};
    const ParsedCommand parsed = parseCommandLine(words);
    if (!parsed.error.empty() || (parsed.command != "screens" && parsed.command != "view")) {
        return std::nullopt;
    }
    ScreenStart start{runOptionsOf(parsed), {}};
    if (parsed.command == "view") {
        // Made absolute now, so that the list is still found if the directory changes before the
        // viewer opens it.
        start.viewList = absolutePath(parsed.operands.front(), platform::currentDirectory());
    }
    return start;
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
    if (parsed.command == "nodelist") return runNodelist(parsed, out, err);
    if (parsed.command == "pending") return runPending(parsed, out, err);
    if (parsed.command == "lookup") return runLookup(parsed, out, err);
    // Reached by "view" and by run options alone, the two forms that screenStartOf accepts and
    // that no command here can carry out.
    return usageError(err, "the screens need a terminal");
}

}  // namespace app
