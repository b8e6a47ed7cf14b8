/*
 * Carries out the nodelist command and the nodelist's share of lookups and requests.
 * nodelistWordsError and lookupWordsError check the parsed words first and give a text when they
 * are wrong; runNodelistCommand and searchNodelist rely on that check and do not repeat it.
 * Results go to `out`, one per line, failures and warnings to `err`, and the exit code tells a
 * script which it was. Texts in the index are CP437, so a search text is converted on the way in
 * and the entries on the way out.
 */
#include "app/nodelist_command.h"

#include <array>
#include <string_view>

#include "app/command_backend.h"
#include "app/nodelist_unpacker.h"
#include "nodelist/list_name.h"
#include "nodelist/nodelist_diff.h"
#include "nodelist/nodelist_source.h"
#include "nodelist/packed_list.h"
#include "nodelist/request_flags.h"
#include "nodelist/sysop_lookup.h"
#include "nodelist/userlist_maker.h"
#include "platform/text.h"
#include "ui/cp437.h"
#include "userlist/list_update.h"

namespace app {

namespace {

struct SearchOption {
    // The option's name without "--", as ParsedCommand keeps it.
    std::string_view name;
    nodelist::SearchField field;
    std::string_view what;  // as the failure names it
};

// One row for each search option of lookup. searchOf, the check of the words and the failure text
// all work from this table; the count in the type must grow with a new row.
constexpr std::array<SearchOption, 4> kSearches{{
    {"address", nodelist::SearchField::Address, "address"},
    {"sysop", nodelist::SearchField::Sysop, "sysop"},
    {"system", nodelist::SearchField::SystemName, "system name"},
    {"place", nodelist::SearchField::Place, "place"},
}};

// Turns a failed outcome into its message and the exit code, so that callers can return it
// directly.
int failedWith(std::ostream& err, const nodelist::Outcome& outcome) {
    reportFailure(err, outcome.failure, outcome.remedy);
    return kExitFailed;
}

// The nodelist the user-list path names, a packed one unpacked first, or
// why there is none; what the unpacking had to say goes to `err`.
nodelist::Outcome configuredNodelist(const settings::Config& config,
                                     const nodelist::Unpacker& unpack, std::ostream& err) {
    const userlist::ListUpdate found = userlist::findNodelist(config.userlistPath, unpack);
    // Reported before the result is looked at, so the messages of the unpacking appear even when
    // no list was found in the end.
    reportUnpacked(found.unpacked, err);
    const nodelist::ListSource& source = found.source;
    // A failed search keeps its own reason and is passed on below. Only a list that was found but
    // is of another kind gets this message.
    if (source.found.ok() && source.kind != nodelist::SourceKind::Nodelist) {
        return nodelist::failed("The user-list path names no nodelist:", source.found.path);
    }
    return source.found;
}

// A packed diff is unpacked beside itself first.
int applyDiff(const std::string& list, std::string diff, const nodelist::Unpacker& unpack,
              std::ostream& out, std::ostream& err) {
    // A negative number means that no packer is recognised for the file; the diff is then applied
    // as it is.
    if (nodelist::archivePackerOfFile(diff) >= 0) {
        const nodelist::UnpackStep unpacked =
            nodelist::unpackBeside(diff, nodelist::Packed::Nodediff, unpack);
        reportUnpacked({unpacked}, err);
        // The failed step has already gone to reportUnpacked, so only the exit code is left to
        // give.
        if (!unpacked.outcome.ok()) return kExitFailed;
        // From here on the parameter, a copy of the caller's path, names the unpacked diff.
        diff = unpacked.outcome.path;
    }
    const nodelist::Outcome made = nodelist::applyNodediffFile(list, diff);
    if (!made.ok()) return failedWith(err, made);
    out << made.path << "\n";
    return kExitOk;
}

// The index is loaded in full before the file is written, so a nodelist that cannot be read ends
// the command without touching the target file.
int writeUserlist(const std::string& list, const std::string& file,
                  nodelist::UserlistLayout layout, std::ostream& out, std::ostream& err) {
    const nodelist::LoadedIndex loaded = nodelist::loadNodelistIndex(list);
    if (!loaded.outcome.ok()) return failedWith(err, loaded.outcome);
    const nodelist::Outcome written = nodelist::writeUserlistFile(loaded.index, file, layout);
    if (!written.ok()) return failedWith(err, written);
    out << written.path << "\n";
    return kExitOk;
}

// The search the words ask for; none when they ask for none.
const SearchOption* searchOf(const ParsedCommand& parsed) {
    // The first row that matches wins. The pointer stays valid, as the table lasts as long as the
    // program.
    for (const SearchOption& search : kSearches) {
        if (parsed.has(search.name)) return &search;
    }
    return nullptr;
}

// The entry in UTF-8, its fields between tabs (CP437 would show a tab as
// a glyph).
std::string entryLine(const nodelist::NodelistIndex& index, std::size_t at) {
    // Gives five columns: address, system name, place, sysop and flags. An empty field still gets
    // its tab, so the columns keep their positions for a script.
    std::string line = fido::formatAddress(index.address(at));
    const std::string fields[] = {index.systemName(at), index.place(at), index.sysop(at),
                                  std::string(index.flags(at))};
    for (const std::string& field : fields) {
        line += "\t" + ui::cp437ToUtf8(field);
    }
    return line;
}

}  // namespace

std::string nodelistWordsError(const ParsedCommand& parsed) {
    // Equal answers mean that both options were given or neither was; exactly one must be there.
    if (parsed.has("apply") == parsed.has("userlist")) {
        return "nodelist: give either --apply NODEDIFF or --userlist FILE";
    }
    // Exactly one of the two options is present by now, so this refuses --layout together with
    // --apply.
    if (parsed.has("layout") && !parsed.has("userlist")) {
        return "nodelist: --layout goes with --userlist";
    }
    // Only a layout that was given is checked; without one, runNodelistCommand uses ulc.
    if (parsed.has("layout") && !nodelist::layoutNamed(parsed.value("layout"))) {
        return "nodelist: --layout is ulc or goldnode, not " + parsed.value("layout");
    }
    return {};
}

// Expects words for which nodelistWordsError gave an empty text. The configured nodelist is needed
// by both forms, so it is found, and unpacked if need be, before the choice between them.
int runNodelistCommand(const settings::Config& config, const ParsedCommand& parsed,
                       const nodelist::Unpacker& unpack, std::ostream& out, std::ostream& err) {
    const nodelist::Outcome list = configuredNodelist(config, unpack, err);
    if (!list.ok()) return failedWith(err, list);
    if (parsed.has("apply")) return applyDiff(list.path, parsed.value("apply"), unpack, out, err);
    const nodelist::UserlistLayout layout =
        nodelist::layoutNamed(parsed.has("layout") ? parsed.value("layout") : "ulc").value();
    return writeUserlist(list.path, parsed.value("userlist"), layout, out, err);
}

// Gives the line in the ulc layout without the blanks around it, or nothing when the index has no
// name for the address.
std::optional<std::string> nodelistLineAt(const nodelist::NodelistIndex& index,
                                          const fido::NodeAddress& address) {
    const std::optional<std::string> name = nodelist::listNameAt(index, address);
    if (!name) return std::nullopt;
    return platform::trimmed(nodelist::userlistLine(*name, address, nodelist::UserlistLayout::Ulc));
}

bool isNodelistSearch(const ParsedCommand& parsed) { return searchOf(parsed) != nullptr; }

std::string lookupWordsError(const ParsedCommand& parsed) {
    std::size_t searches = 0;
    for (const SearchOption& search : kSearches) searches += parsed.has(search.name) ? 1 : 0;
    // Options and operands are counted together and must come to one: `--sysop X` gives 1 + 0 and
    // passes, `--sysop X NAME` gives 1 + 1 and is refused, as is no word at all with 0.
    if (searches + parsed.operands.size() != 1) {
        return "lookup: give NAME-OR-ADDRESS or one of --address, --sysop, --system, --place";
    }
    // An empty part would be found in every node.
    const SearchOption* search = searchOf(parsed);
    // The value is trimmed first, so one made of blanks is refused like an empty one. The search
    // uses the same trimming.
    if (search && platform::trimmed(parsed.value(search->name)).empty()) {
        return "lookup: --" + std::string(search->name) + " needs a text";
    }
    return {};
}

int searchNodelist(const userlist::UserList& users, const ParsedCommand& parsed, std::ostream& out,
                   std::ostream& err) {
    // Dereferenced without a test: call this only when isNodelistSearch is true for the words.
    const SearchOption& search = *searchOf(parsed);
    if (!users.nodelist) {
        reportFailure(err, "--" + std::string(search.name) + " searches a nodelist only:",
                      "the user-list path names none");
        return kExitFailed;
    }
    // The index is searched in its own character set; a UTF-8 text with letters beyond ASCII would
    // not match the CP437 bytes.
    const std::string text = platform::trimmed(ui::utf8ToCp437(parsed.value(search.name)));
    const nodelist::NodelistIndex& index = users.nodelist->index;
    const std::vector<std::size_t> found = index.search(search.field, text);
    for (const std::size_t at : found) out << entryLine(index, at) << "\n";
    // Finding no node counts as a failure, so a script can tell it by the exit code without
    // reading the output.
    if (!found.empty()) return kExitOk;
    reportFailure(err, "No " + std::string(search.what) + " in the nodelist holds " +
                           ui::cp437ToUtf8(text), "");
    return kExitFailed;
}

// Must run before the request is written, as the refusal tells the user that nothing was. kExitOk
// means go on; kExitRefused means stop.
int checkNodelistTarget(const userlist::UserList& users, const fido::NodeAddress& target,
                        bool force, std::ostream& err) {
    // Without a nodelist there is nothing to check against, and the request goes ahead without a
    // warning.
    if (!users.nodelist) return kExitOk;
    const nodelist::RequestCheck check =
        nodelist::checkRequestTarget(users.nodelist->index, target);
    if (check.verdict == nodelist::RequestVerdict::Takes) return kExitOk;
    const std::string warning = "warning: " + nodelist::requestWarning(check.verdict, check.node);
    // Forcing changes the result, not the message: the warning is still printed.
    if (force) {
        reportLines(err, warning);
        return kExitOk;
    }
    reportFailure(err, warning, "Nothing written; --force requests anyway.");
    return kExitRefused;
}

}  // namespace app
