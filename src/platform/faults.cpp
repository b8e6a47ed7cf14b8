/*
 * Counts file operations by kind and lets a plan pick some of them to fail or to stop the process.
 * Plan and counts share one global state: planFault notes where the count stands, and faultAllows
 * compares later calls with that mark.
 */
#include "platform/faults.h"

#include <signal.h>

#include <array>
#include <cstddef>

namespace platform {

namespace {

// Relies on Any being the last enumerator.
constexpr std::size_t kKinds = static_cast<std::size_t>(FileOp::Any) + 1;

struct State {
    std::array<int, kKinds> calls{};
    bool planned = false;
    FaultPlan plan;
    int planStart = 0;  // the count of the plan's kind when it was made
};

State state;

int& callsOf(FileOp op) { return state.calls[static_cast<std::size_t>(op)]; }

bool planHits(FileOp op) {
    if (!state.planned || (state.plan.op != FileOp::Any && state.plan.op != op)) return false;
    // With planStart 5 and nth 2, the call that brings the count to 7 is hit.
    const int call = callsOf(state.plan.op) - state.planStart;
    return call >= state.plan.nth && call < state.plan.nth + state.plan.times;
}

}  // namespace

bool faultAllows(FileOp op) {
    // Counted before the plan is checked, so the first call after planFault is number 1.
    ++callsOf(op);
    ++callsOf(FileOp::Any);
    if (!planHits(op)) return true;
    if (state.plan.stop) {
        raise(SIGSTOP);
        return true;
    }
    errno = state.plan.error;
    return false;
}

void planFault(const FaultPlan& plan) {
    state.planned = true;
    state.plan = plan;
    state.planStart = callsOf(plan.op);
}

int faultCallCount(FileOp op) { return callsOf(op); }

void resetFaults() { state = State{}; }

}  // namespace platform
