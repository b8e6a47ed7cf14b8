// A headless screen, fresh settings and a settings file path in a private
// directory, for the tests of the settings screens and file.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "settings/settings_file.h"
#include "support/core_fixture.h"
#include "ui/headless_backend.h"
#include "ui/kit_state.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace settings_test {

class SettingsTest : public varo_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        run.settings.path = dir.file("VARO.SYS");
    }

    // Runs `action` until it waits for a key no test gave, and returns the
    // screen as it was then (a box still open, say).
    static std::string screenWhenWaiting(const std::function<void()>& action) {
        try {
            action();
        } catch (const ui::KeysExhausted&) {
            std::string screen;
            for (int row = 0; row < ui::screenRows(); ++row) screen += ui::rowText(row) + "\n";
            return screen;
        }
        ADD_FAILURE() << "the action did not wait for a key";
        return {};
    }

    // After screenWhenWaiting: the menus and windows it left open go.
    void closeEverything() { ui::resetKit(keys); }

    std::string settingsBytes() const { return dir.read("VARO.SYS"); }

    varo_test::TempDir dir;
};

}  // namespace settings_test
