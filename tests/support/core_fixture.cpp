#include "core_fixture.h"

#include "app/program_state.h"

namespace varo_test {

void CoreTest::SetUp() {
    HeadlessTest::SetUp();
    app::resetProgramState(keys);
}

}  // namespace varo_test
