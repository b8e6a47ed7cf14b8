/*
 * Judges from a node's keyword and flags whether it can be asked for files, and puts the answer
 * into words. checkRequestTarget looks the node up and hands what it finds to requestVerdict; the
 * verdict becomes a warning and the warning a question. An empty text means that there is nothing
 * to ask.
 */
#include "nodelist/request_flags.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/text.h"

namespace nodelist {

namespace {

constexpr std::array<std::string_view, 7> kRequestFlags = {"XA", "XB", "XC", "XP",
                                                           "XR", "XW", "XX"};
constexpr std::array<std::string_view, 4> kInternetFlags = {"IBN", "IFC", "ITN", "INA"};

// Whether a flag of the field is one of `names`; "IBN:24554" is IBN.
template <std::size_t N>
bool listsFlag(const std::vector<std::string>& flags, const std::array<std::string_view, N>& names) {
    return std::any_of(flags.begin(), flags.end(), [&](const std::string& flag) {
        // Without a colon, find gives npos and substr takes the whole flag. Names are compared
        // whole, so XAB does not count as XA.
        const std::string_view name = std::string_view(flag).substr(0, flag.find(':'));
        return std::any_of(names.begin(), names.end(),
                           [&](std::string_view wanted) { return platform::equalsNoCase(name, wanted); });
    });
}

}  // namespace

RequestVerdict requestVerdict(Keyword keyword, std::string_view flagsField) {
    const std::vector<std::string> flags = splitFlags(flagsField);
    // Down is final whatever the flags, while an internet flag lifts Hold and Pvt. Hold with
    // IBN:24554 and XA comes to Takes, Hold with XA alone stays Hold, and Pvt with IBN alone ends
    // as NoRequestFlag.
    if (keyword == Keyword::Down) return RequestVerdict::Down;
    const bool online = listsFlag(flags, kInternetFlags);
    if (keyword == Keyword::Hold && !online) return RequestVerdict::Hold;
    if (keyword == Keyword::Pvt && !online) return RequestVerdict::Private;
    if (!listsFlag(flags, kRequestFlags)) return RequestVerdict::NoRequestFlag;
    return RequestVerdict::Takes;
}

std::string requestWarning(RequestVerdict verdict, const fido::NodeAddress& address) {
    const std::string node = fido::formatAddress(address);
    switch (verdict) {
        case RequestVerdict::Takes:
            return {};
        case RequestVerdict::NoRequestFlag:
            return node + " lists no file-request flag";
        case RequestVerdict::Down:
            return node + " is down in the nodelist";
        case RequestVerdict::Hold:
            return node + " is on hold in the nodelist";
        case RequestVerdict::Private:
            return node + " is private in the nodelist";
        // Missing ends here, the verdict for an address the index did not find.
        default:
            return node + " is not in the nodelist";
    }
}

std::string requestQuestion(RequestVerdict verdict, const fido::NodeAddress& address) {
    const std::string warning = requestWarning(verdict, address);
    return warning.empty() ? warning : warning + " - request anyway? [y,N]";
}

RequestCheck checkRequestTarget(const NodelistIndex& index, const fido::NodeAddress& target) {
    RequestCheck check;
    check.node = target;
    // The index lists no points and find wants an exact match, so a point is judged by its node,
    // which is also the one the question names.
    check.node.point = 0;
    const std::optional<std::size_t> at = index.find(check.node);
    check.verdict = at ? requestVerdict(index.keyword(*at), index.flags(*at)) : RequestVerdict::Missing;
    check.question = requestQuestion(check.verdict, check.node);
    return check;
}

}  // namespace nodelist
