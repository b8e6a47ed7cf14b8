// The headless fixture for the program's modules: a fresh run of the
// program (its settings at their defaults, an empty request, no user list)
// on a fresh headless screen.
#pragma once

#include "app/run.h"
#include "filelist/chosen_list.h"
#include "headless_fixture.h"
#include "request/request_road.h"

namespace varo_test {

class CoreTest : public HeadlessTest {
protected:
    void SetUp() override;

    // The run's parts as the features take them.
    request::RequestRoad road() { return run.road(); }
    filelist::Browsing browsing() { return run.browsing(); }
    settings::Config& config() { return run.settings.config; }

    app::Run run;
};

}  // namespace varo_test
