/*
 * Checks the control table that controlInfo returns for each Control value. Every row must have a
 * unique name and layout name, a non-empty caption, a kind no later than GroupBox, and a name that
 * starts with its window's prefix. A second test runs the numbered families through their index
 * functions: stream boxes on both windows, and wave header captions and values. It requires that
 * all of them give distinct controls of the expected window and kind.
 */
#include "view/controls.h"
#include "base/stream.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace spectral {
namespace {

// Any window other than Start maps to "Viewer", so a new window would need its own prefix here.
std::string windowPrefix(ControlWindow w) {
    return w == ControlWindow::Start ? "Start" : "Viewer";
}

TEST(ControlTable, EveryRowIsCompleteAndUnique) {
    std::set<std::string_view> names, layoutNames;
    for (std::size_t i = 0; i < controlCount; ++i) {
        const ControlInfo& info = controlInfo(static_cast<Control>(i));
        SCOPED_TRACE(std::string(info.name));
        EXPECT_TRUE(names.insert(info.name).second) << "name used twice";
        EXPECT_TRUE(layoutNames.insert(info.layoutName).second) << "layout name used twice";
        EXPECT_FALSE(info.layoutName.empty());
        EXPECT_FALSE(info.caption.empty());
        // This treats GroupBox as the last ControlKind, so a kind added after it would fail here.
        EXPECT_LE(static_cast<int>(info.kind), static_cast<int>(ControlKind::GroupBox));
        // The name says which window the control lives in.
        EXPECT_TRUE(info.name.starts_with(windowPrefix(info.window)));
    }
}

// Each member function maps an index from 0 to size - 1 to one control of the family. The lambdas
// capture nothing, so they convert to this pointer type.
struct FamilyCase {
    const char* family;
    ControlWindow window;
    ControlKind kind;
    int size;
    Control (*member)(int);
};

TEST(ControlTable, NumberedFamiliesAreDistinctControlsOfOneWindowAndKind) {
    const FamilyCase cases[] = {
        {"start stream boxes", ControlWindow::Start, ControlKind::CheckBox, streamCount,
         [](int i) { return startStreamBox(Stream(i)); }},
        {"output stream boxes", ControlWindow::Viewer, ControlKind::CheckBox, streamCount,
         [](int i) { return outputStreamBox(Stream(i)); }},
        {"wave header captions", ControlWindow::Start, ControlKind::Label, waveHeaderFieldCount,
         waveHeaderCaption},
        {"wave header values", ControlWindow::Start, ControlKind::Label, waveHeaderFieldCount,
         waveHeaderValue},
    };
    // One set serves all families, so a control shared by two families fails as well as one
    // repeated within a family.
    std::set<Control> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        for (int i = 0; i < c.size; ++i) {
            // Stream boxes take a Stream built from the index. Wave header functions take the int
            // itself.
            const Control control = c.member(i);
            EXPECT_TRUE(all.insert(control).second) << i;
            EXPECT_EQ(controlInfo(control).window, c.window) << i;
            EXPECT_EQ(controlInfo(control).kind, c.kind) << i;
        }
    }
    // A start box carries its stream's number at the front of its caption.
    for (int i = 0; i < streamCount; ++i)
        EXPECT_TRUE(
            controlInfo(startStreamBox(Stream(i))).caption.starts_with(std::to_string(i) + "."))
            << i;
}

} // namespace
} // namespace spectral
