// The fixture of the request road: a headless screen, default settings with
// a netmail directory of its own, an empty request buffer, a fixed clock.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "core_fixture.h"
#include "fido/file_request.h"
#include "netmail/request_writer.h"
#include "platform/clock.h"

namespace fido {

// A name in a failed expectation as the subject would carry it.
inline void PrintTo(const RequestedName& name, std::ostream* out) {
    *out << '"' << requestWord(name) << '"';
}

}  // namespace fido

namespace varo_test {

class RequestTest : public CoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `action` and reports whether it ran out of scripted keys, which
    // leaves the screen as it was at that moment.
    static bool runsOutOfKeys(const std::function<void()>& action);
    // Runs `action` as the function of a menu item with `tag`, as the main
    // menu does: script Enter first (choose the item) and Esc last (leave).
    static void runAsMenuItem(int tag, const std::function<void()>& action);
    // The whole screen as CP437 rows joined by '\n'.
    static std::string screenText();

    // The sender of the run's settings, as the dialog makes it; the test
    // fails when the settings make none.
    netmail::Sender sender();
    // One request message written as the dialog writes it; its file name.
    std::string storeRequest(const std::string& subject, const fido::RequestTarget& target);

    // 9:05:07.15 on 5 March 1991.
    static constexpr platform::ClockTime kClock{1991, 3, 5, 9, 5, 7, 15};

    TempDir dir;
    std::string netmail;  // dir/netmail, made empty
};

}  // namespace varo_test
