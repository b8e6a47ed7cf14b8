#include "ui/screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/headless_backend.h"
#include "ui/keys.h"
#include "ui/kit_state.h"
#include "ui/window.h"

namespace {

// A backend that keeps every cell the screen sends it.
class RecordingBackend : public ui::HeadlessBackend {
public:
    struct Sent {
        int row, col;
        uint8_t ch;
        bool operator==(const Sent&) const = default;
    };
    void draw(int row, int col, const ui::Cell* cells, int count) override {
        for (int i = 0; i < count; ++i) sent.push_back({row, col + i, cells[i].ch});
    }
    std::vector<Sent> sent;
};

TEST(Screen, SendsOnlyTheCellsThatChanged) {
    RecordingBackend backend;
    ui::resetKit(backend);
    ui::present();
    EXPECT_EQ(backend.sent.size(), 80u * 25) << "the first picture is whole";

    backend.sent.clear();
    ui::putText(5, 10, "AB", 0x07);
    ui::putText(7, 0, " ", 0x07);  // a blank where a blank was: no change
    ui::present();
    EXPECT_EQ(backend.sent, (std::vector<RecordingBackend::Sent>{{5, 10, 'A'}, {5, 11, 'B'}}));

    backend.sent.clear();
    ui::putText(5, 10, "AB", 0x07);
    ui::present();
    EXPECT_TRUE(backend.sent.empty()) << "the same text again sends nothing";

    // A framed window of 3 by 5 over blanks changes its 12 frame cells only,
    // and closing it sends the same 12 back.
    backend.sent.clear();
    const ui::WindowId id = ui::openWindow(2, 2, 4, 6, {.style = ui::FrameStyle::Single});
    ui::present();
    EXPECT_EQ(backend.sent.size(), 12u);
    backend.sent.clear();
    ui::closeWindow(id);
    ui::present();
    EXPECT_EQ(backend.sent.size(), 12u);
    ui::resetKit(backend);
}

TEST(Screen, AKeyLookedAtBeforeIsTakenOnlyOnceTheScreenIsShown) {
    RecordingBackend backend;
    ui::resetKit(backend);
    ui::present();
    backend.pushKey('y');
    ASSERT_EQ(ui::peekKey(), std::optional<ui::Key>('y'));  // a long loop looked at it
    backend.sent.clear();
    ui::putText(8, 15, "Q?", 0x4F);  // the box that the key answers
    EXPECT_EQ(ui::readKey(), 'y');
    EXPECT_EQ(backend.sent, (std::vector<RecordingBackend::Sent>{{8, 15, 'Q'}, {8, 16, '?'}}));
    ui::resetKit(backend);
}

}  // namespace
