// Group frames painted in bands of rows look exactly as the application's style paints them.
#include "banded_style.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QScrollArea>

#include <memory>

namespace spectral {
namespace {

TEST(BandedStyle, GroupFramesKeepTheirPixels) {
    struct Case {
        const char* title;
        bool checkable;
        QSize size;
    };
    // Tall ones in several bands, not a whole number of them; a low one in a single band.
    const Case cases[] = {
        {"Diagnostic", false, {467, 229}},
        {"", false, {120, 700}},
        {"Search", true, {300, 130}},
        {"T0 limit [ms]", false, {900, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QScrollArea root;
        auto* box = new QGroupBox(c.title);
        box->setCheckable(c.checkable);
        new QCheckBox("inside", box);
        root.setWidget(box);
        box->resize(c.size);
        const QImage plain = box->grab().toImage();
        useBandedFrames(root);
        ASSERT_NE(dynamic_cast<BandedStyle*>(box->style()), nullptr);
        EXPECT_EQ(box->grab().toImage(), plain);
    }
}

} // namespace
} // namespace spectral
