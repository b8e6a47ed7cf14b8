// The one door that every file the program creates, writes, renames or
// removes, and every directory it makes, passes through, so that a test can
// make one of those calls fail as a full disk, a refused permission or a
// failing device would, also when the tests run as root; or stop the
// process just before that call, for a test that kills a writer there or
// changes the files under it.
#pragma once

#include <cerrno>

namespace platform {

enum class FileOp {
    Create,         // a new file, or one truncated to be written anew
    Write,          // bytes written, a file cut
    Rename,         //
    Remove,         // a file, a link or a directory
    MakeDirectory,  //
    Any,            // in a plan: calls of every kind
};

// The platform layer asks before each such call: true to go on; false, with
// errno set, when the call is to fail.
bool faultAllows(FileOp op);

// From the nth call of kind `op` on (1: the next one), `times` calls fail
// with `error`; calls are counted from the moment the plan is made. With
// `stop` set those calls do not fail: the process stops itself (SIGSTOP)
// just before each, so that a test that waits for the stop can change the
// files, kill the process there or let it go on (SIGCONT) with the call.
struct FaultPlan {
    FileOp op = FileOp::Any;
    int nth = 1;
    int error = EIO;
    int times = 1;
    bool stop = false;
};
void planFault(const FaultPlan& plan);

// Calls of kind `op` (Any: all) since the last reset, failed ones included:
// a test counts the calls of an operation once, then fails each in turn.
int faultCallCount(FileOp op = FileOp::Any);

// No plan, counts at zero: for the next test.
void resetFaults();

}  // namespace platform
