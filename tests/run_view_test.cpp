// The view's texts: a text formatted when read is formatted once, at the first reading, and
// whatever is written after it takes its place.
#include "view/run_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spectral {
namespace {

class RecordingView : public RunView {
public:
    std::vector<Control> changes;

protected:
    void changed(Control c) override { changes.push_back(c); }
};

TEST(RunViewText, ATextFormattedWhenReadIsFormattedOnceAtTheFirstReading) {
    RecordingView view;
    int formatted = 0;
    view.setTextWhenRead(Control::ViewerT0Label, [&formatted] {
        ++formatted;
        return std::string("3.945");
    });
    EXPECT_EQ(view.changes, std::vector<Control>{Control::ViewerT0Label});
    EXPECT_EQ(formatted, 0);
    EXPECT_EQ(view.text(Control::ViewerT0Label), "3.945");
    EXPECT_EQ(view.text(Control::ViewerT0Label), "3.945");
    EXPECT_EQ(formatted, 1);
}

TEST(RunViewText, WhatIsWrittenAfterATextFormattedWhenReadTakesItsPlace) {
    struct Case {
        const char* name;
        void (*write)(RunView&);
        const char* expected;
    };
    const Case cases[] = {
        {"a text", [](RunView& v) { v.setText(Control::ViewerT0Label, "7.000"); }, "7.000"},
        // The same text as before the deferred one: still a change for the control.
        {"the earlier text", [](RunView& v) { v.setText(Control::ViewerT0Label, "1.000"); },
         "1.000"},
        {"another deferred text",
         [](RunView& v) {
             v.setTextWhenRead(Control::ViewerT0Label, [] { return std::string("9.5"); });
         },
         "9.5"},
        {"an appended line", [](RunView& v) { v.appendText(Control::ViewerT0Label, "\r\nnext"); },
         "2.5\r\nnext"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RecordingView view;
        view.setText(Control::ViewerT0Label, "1.000");
        bool formatted = false;
        view.setTextWhenRead(Control::ViewerT0Label, [&formatted] {
            formatted = true;
            return std::string("2.5");
        });
        view.changes.clear();
        k.write(view);
        EXPECT_EQ(view.text(Control::ViewerT0Label), k.expected);
        EXPECT_EQ(view.changes, std::vector<Control>{Control::ViewerT0Label});
        // Only an append needs the deferred text.
        EXPECT_EQ(formatted, std::string(k.expected).starts_with("2.5"));
    }
}

} // namespace
} // namespace spectral
