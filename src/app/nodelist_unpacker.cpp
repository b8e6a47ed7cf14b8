/*
 * Turns a packed nodelist or diff into one plain file in the directory the caller names. The
 * callable made here looks up the packer's command in the settings, has the filelist unpacking run
 * it in a directory of its own, and moves the member out. Whatever goes wrong comes back as an
 * Outcome with a failure and a remedy, which the command line prints afterwards.
 */
#include "app/nodelist_unpacker.h"

#include <string>
#include <string_view>

#include "app/command_backend.h"
#include "fido/archive_kind.h"
#include "filelist/chosen_list.h"
#include "filelist/list_choice.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace app {

namespace {

constexpr std::string_view kSetPacker = "Set its unpacker in Setup, Packer";

// The one file the archive held, moved out of the unpack directory (which
// goes) into `into`.
nodelist::Outcome unpackInto(const std::string& archive, const std::string& command,
                             const std::string& into, int64_t limit) {
    const std::string name(platform::fileNameOf(archive));
    nodelist::Outcome told;
    const filelist::FailureSink tell = [&told](std::string_view line1, std::string_view line2) {
        // Only the first failure told is kept, so a later one cannot hide the cause.
        if (told.ok()) told = nodelist::failed(std::string(line1), std::string(line2));
    };
    // Its directory goes when this leaves scope, so the member has to be moved before the return.
    filelist::UnpackDirs unpacked;
    unpacked.use(filelist::UnpackSlot::New);
    const std::string member = platform::trimmed(
        filelist::unpackList(filelist::UnpackSlot::New, archive, command, limit, tell));
    if (!told.ok()) return told;
    // No member, or one that is a directory or a device, counts as not unpacked.
    if (member.empty() || platform::fileKind(member) != platform::FileKind::Plain) {
        return nodelist::failed(name + " could not be unpacked", std::string(kSetPacker));
    }
    const std::string moved = platform::joinPath(into, platform::fileNameOf(member));
    if (!platform::renameFile(member, moved)) {
        return nodelist::failed("Could not unpack " + name, platform::lastErrorText());
    }
    return nodelist::Outcome{.path = moved};
}

}  // namespace

nodelist::Unpacker nodelistUnpacker(const settings::Config& config, int64_t limit) {
    return [&config, limit](const std::string& archive, int packer, const std::string& into) {
        const std::string name(platform::fileNameOf(archive));
        // The number indexes both the packers and kPackerKinds below, so it is checked before
        // either is read.
        if (packer < 0 || packer >= settings::kPackerSlots) {
            return nodelist::failed(name + " is no archive VARO knows", "It is not unpacked");
        }
        const std::string& command = config.packers[packer].command;
        // A command of blanks only counts as none.
        if (platform::trimmed(command).empty()) {
            return nodelist::failed(name + " is a " + std::string(fido::kPackerKinds[packer]) +
                                        " archive: no unpacker is set",
                                    std::string(kSetPacker));
        }
        return unpackInto(archive, command, into, limit);
    };
}

void reportUnpacked(const std::vector<nodelist::UnpackStep>& unpacked, std::ostream& err) {
    for (const nodelist::UnpackStep& step : unpacked) {
        if (!step.outcome.ok()) {
            reportFailure(err, step.outcome.failure, step.outcome.remedy);
        } else if (step.forThisRun) {
            // The step succeeded, yet its notice is printed in the same two-line form.
            const auto [line1, line2] = nodelist::forThisRunNotice(step);
            reportFailure(err, line1, line2);
        }
    }
}

}  // namespace app
