// Group frames painted in bands, and scroll bars and progress bars under a clip of their own, look
// exactly as the application's style paints them.
#include "banded_style.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>

namespace spectral {
namespace {

// `painted`, a widget under `root`, grabbed as the application's style draws it and again after
// the banded style was given to the widgets under `root`.
void expectSamePixels(QWidget& root, QWidget& painted) {
    const QImage plain = painted.grab().toImage();
    useBandedPainting(root);
    ASSERT_NE(dynamic_cast<BandedStyle*>(painted.style()), nullptr);
    EXPECT_EQ(painted.grab().toImage(), plain);
}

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
        expectSamePixels(root, *box);
    }
}

TEST(BandedStyle, ScrollBarsKeepTheirPixels) {
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int value; // of 0..1000
        Qt::LayoutDirection direction;
    };
    // Long ones and a short one, with the slider at either end and in the middle; one laid out
    // right to left.
    const Case cases[] = {
        {Qt::Horizontal, {1678, 14}, 0, Qt::LeftToRight},
        {Qt::Horizontal, {249, 14}, 500, Qt::LeftToRight},
        {Qt::Horizontal, {700, 20}, 1000, Qt::RightToLeft},
        {Qt::Vertical, {14, 701}, 300, Qt::LeftToRight},
        {Qt::Horizontal, {60, 14}, 0, Qt::LeftToRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QWidget root;
        auto* bar = new QScrollBar(c.orientation, &root);
        bar->setRange(0, 1000);
        bar->setPageStep(300);
        bar->setValue(c.value);
        bar->setLayoutDirection(c.direction);
        bar->resize(c.size);
        expectSamePixels(root, *bar);
    }
}

TEST(BandedStyle, ProgressBarsKeepTheirPixels) {
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int value; // of 0..100
    };
    // Empty, partly filled and full; a vertical one.
    const Case cases[] = {
        {Qt::Horizontal, {600, 23}, 0},
        {Qt::Horizontal, {600, 23}, 37},
        {Qt::Horizontal, {1200, 30}, 100},
        {Qt::Vertical, {24, 400}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width() << "x" << c.size.height() << " at " << c.value);
        QWidget root;
        auto* bar = new QProgressBar(&root);
        bar->setOrientation(c.orientation);
        bar->setValue(c.value);
        bar->resize(c.size);
        expectSamePixels(root, *bar);
    }
}

} // namespace
} // namespace spectral
