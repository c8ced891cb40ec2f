/*
 * Opens a real message box through WidgetServices for each button set and compares its labels with
 * the German ones. The call blocks while the box is open, so a timer callback reads the labels and
 * closes it from inside.
 */
#include "platform/widgetservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct BoxCase {
    const char* name;
    IPlatformServices::Buttons buttons;
    QStringList labels;
};

class WidgetServicesBox : public ::testing::TestWithParam<BoxCase> {};

// Reads the open box's button labels and presses the first one, as a user would.
TEST_P(WidgetServicesBox, ButtonsSpeakGerman) {
    WidgetServices services;
    QStringList seen;
    // Must be queued before messageBox(): the callback runs in the box's own event loop, and its
    // click is what lets the call return.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            seen << button->text();
        }
        box->buttons().first()->click();
    });
    services.messageBox(QStringLiteral("Frage?"), IPlatformServices::Icon::Question,
                        GetParam().buttons, QStringLiteral("Titel"));
    // Button order varies with the platform's style, so both lists are sorted and only the labels
    // count.
    seen.sort();
    QStringList expected = GetParam().labels;
    expected.sort();
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, WidgetServicesBox,
    ::testing::Values(
        BoxCase{"Ok", IPlatformServices::Buttons::Ok, {"OK"}},
        BoxCase{"OkCancel", IPlatformServices::Buttons::OkCancel, {"OK", "Abbrechen"}},
        BoxCase{"YesNo", IPlatformServices::Buttons::YesNo, {"&Ja", "&Nein"}},
        BoxCase{
            "YesNoCancel", IPlatformServices::Buttons::YesNoCancel, {"&Ja", "&Nein", "Abbrechen"}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
