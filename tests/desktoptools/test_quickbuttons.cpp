/*
 * Checks the quick button bar from its INI file to the text a click sends. The fixture points the
 * program at an INI path, makeBar() builds and shows a bar that loads the default slot, and the
 * tests then drive its model with positions, the widget with Qt events, or the menu's actions.
 * RecordEvents() turns the model's signals into a list of words, so their order can be compared.
 * Further tests cover tooltips, the screen reader interface and a real channel window. A file
 * changed after the bar exists reaches the menu through DoUpdate().
 */
#include "conversation/windowsfixture.h"
#include "desktoptools/inifiles.h"
#include "mainwindow/ctlquickbuttons.h"
#include "support/programfolder.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// The set a bar shows when it has no file or its default slot reads as 0; menu entry 0 also brings
// it back.
const QStringList kBuiltInCaptions{"hi all", "rofl", "fg"};

// Every event of a bar, in the order raised.
QStringList* RecordEvents(QuickButtonsModel& model, QObject* context) {
    // The list belongs to the model and is deleted with it, so the returned pointer must not be
    // used once the bar is gone.
    auto* log = new QStringList;
    QObject::connect(&model, &QObject::destroyed, [log] { delete log; });
    QObject::connect(&model, &QuickButtonsModel::DeFocus, context, [log] { *log << "DeFocus"; });
    // A click is logged with caption and text, a hover with the caption alone, so the expected
    // words differ: "Clicked fg|/me grinst frech" but "Hover fg".
    QObject::connect(
        &model, &QuickButtonsModel::ButtonClicked, context,
        [log](const QString& c, const QString& t) { *log << "Clicked " + c + "|" + t; });
    QObject::connect(&model, &QuickButtonsModel::ButtonHover, context,
                     [log](const QString& c, const QString&) { *log << "Hover " + c; });
    QObject::connect(&model, &QuickButtonsModel::ButtonOut, context, [log] { *log << "Out"; });
    QObject::connect(&model, &QuickButtonsModel::MouseOut, context, [log] { *log << "MouseOut"; });
    return log;
}

QStringList Captions(const QList<ButtonEntry>& buttons) {
    QStringList captions;
    for (const ButtonEntry& b : buttons) {
        captions << b.Caption;
    }
    return captions;
}

// Only the INI path is set up in advance. A test that wants other buttons than the built-in ones
// writes the file before makeBar(), or calls DoUpdate() afterwards.
class QuickButtonsTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        App().QuickButtonsIniPath = path(QStringLiteral("QuickButtons.ini"));
    }
    void writeIni(const QByteArray& bytes) { WriteRawFile(App().QuickButtonsIniPath, bytes); }
    // A bar of the designed size, shown (offscreen) so that it gets its resize.
    std::unique_ptr<ctlQuickButtons> makeBar() {
        // The bar is still hidden when it is resized, so Qt delivers the resize event with show().
        // The positions in the tests below count on this size of 600 by 24.
        auto bar = std::make_unique<ctlQuickButtons>();
        bar->resize(600, 24);
        bar->show();
        return bar;
    }
};

// One INI file and what a bar must make of it. The captions and texts run in parallel, one pair
// per button, and a key missing from the file gives an empty string, not a shorter list.
struct IniCase {
    const char* name;
    QByteArray ini;  // empty: no file at all
    QStringList captions;
    QStringList texts;
    // One title for each slot the file announces, empty where the slot has none.
    QStringList slotTitles;
    int boxes;  // "Zu viele Buttons!" boxes while the bar starts and is sized once
};

// Case names in test listings rather than bytes.
void PrintTo(const IniCase& c, std::ostream* os) {
    *os << c.name;
}

class QuickButtonsIniTable : public QuickButtonsTest,
                             public ::testing::WithParamInterface<IniCase> {};

// Starts a bar on the row's file and compares its buttons, the slot titles, the warnings and the
// menu.
TEST_P(QuickButtonsIniTable, BarShowsTheDefaultSlot) {
    const IniCase& c = GetParam();
    if (!c.ini.isEmpty()) {
        writeIni(c.ini);
    }
    auto bar = makeBar();
    EXPECT_EQ(Captions(bar->model().buttons()), c.captions);
    QStringList texts;
    for (const ButtonEntry& b : bar->model().buttons()) {
        texts << b.Text;
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(bar->model().slotTitles(), c.slotTitles);
    // The boxes are counted only after the bar has been built and sized, as both steps can raise
    // one.
    ASSERT_EQ(services.boxes.size(), c.boxes);
    for (const RecordingServices::Box& box : services.boxes) {
        EXPECT_EQ(box.text, QStringLiteral("Zu viele Buttons!"));
        EXPECT_EQ(box.icon, IPlatformServices::Icon::Warning);
    }
    // The menu: the built-in set first, then the file's slots.
    const QList<QAction*> items = bar->mnuChoose()->actions();
    // The built-in set takes the first place, so the menu is one longer than the list of titles
    // and action n stands for slot n.
    ASSERT_EQ(items.size(), c.slotTitles.size() + 1);
    EXPECT_EQ(items.first()->text(), QStringLiteral("VelmoraQX-Standard"));
}

// The default is slot 2, so tests can tell a choice of slot 1 from the start state. Byte 80 is the
// euro sign in Windows-1252. The first title is split after \xdf because the "e" that follows
// would count as a hex digit. The "&" in a caption must come through unchanged.
const QByteArray kTwoSlots =
    "[Info]\r\nSlots=2\r\nDefaultSlot=2\r\n"
    "[Slot1]\r\nTitle=Gr\xfc\xdf"
    "e\r\nButtons=1\r\nCaption1=moin\r\nText1=moin moin\r\n"
    "[Slot2]\r\nTitle=Spa\xdf\r\nButtons=2\r\nCaption1=\x80uro\r\nText1=/me zahlt in \x80\r\n"
    "Caption2=&fg\r\nText2=/me grinst\r\n";

// Numbers are read by their leading digits: "1st", "1 Slot" and "1x" all count as 1, while "eins"
// counts as 0 and so selects the built-in set. A default slot that is not in the file gives an
// empty bar instead. Negative and overflowing button counts give no buttons and no warning; 21 is
// a valid number but too many, and that does warn.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickButtonsIniTable,
    ::testing::Values(
        IniCase{"NoFile",
                "",
                kBuiltInCaptions,
                {"/me begrüßt alle", "/me rolls on the floor laughing", "/me grinst frech"},
                {},
                0},
        IniCase{"Windows1252Slots",
                kTwoSlots,
                {"€uro", "&fg"},
                {"/me zahlt in €", "/me grinst"},
                {"Grüße", "Spaß"},
                0},
        IniCase{"CutInTheMiddleOfAButton",
                "[Info]\nSlots=1\nDefaultSlot=1\n[Slot1]\nTitle=x\nButtons=3\nCaption1=a\n"
                "Text1=b\nCapt",
                {"a", "", ""},
                {"b", "", ""},
                {"x"},
                0},
        IniCase{"SlotWithoutButtons",
                "[Info]\nDefaultSlot=1\nSlots=1\n[Slot1]\nTitle=leer\n",
                {},
                {},
                {"leer"},
                0},
        IniCase{"NotANumberCountsAsZero",
                "[Info]\nDefaultSlot=eins\nSlots=zwei\n[Slot1]\nButtons=1\nCaption1=a\n",
                kBuiltInCaptions,
                {"/me begrüßt alle", "/me rolls on the floor laughing", "/me grinst frech"},
                {},
                0},
        IniCase{"LeadingDigitsCount",
                "[Info]\nDefaultSlot=1st\nSlots=1 Slot\n[Slot1]\nButtons=1x\nCaption1=a\n"
                "Text1=b\n",
                {"a"},
                {"b"},
                {""},
                0},
        IniCase{"NegativeButtons", "[Info]\nDefaultSlot=1\n[Slot1]\nButtons=-5\n", {}, {}, {}, 0},
        IniCase{"DefaultSlotNotInTheFile", "[Info]\nDefaultSlot=7\nSlots=1\n", {}, {}, {""}, 0},
        // Loaded when the bar starts and again when it gets its size: two boxes, no buttons.
        IniCase{"TooManyButtons", "[Info]\nDefaultSlot=1\n[Slot1]\nButtons=21\n", {}, {}, {}, 2},
        IniCase{"HugeCountsAreRefusedOrCapped",
                "[Info]\nDefaultSlot=1\nSlots=4000000000\n[Slot1]\nButtons=99999999999\n",
                {},
                {},
                {},
                0}),
    [](const auto& row) { return std::string(row.param.name); });

// The file announces 100000 slots and describes none of them, so without the cap the menu would
// get an entry for each.
TEST_F(QuickButtonsTest, SlotCountIsCappedForTheMenu) {
    writeIni("[Info]\nSlots=100000\n");
    auto bar = makeBar();
    EXPECT_EQ(bar->model().slotTitles().size(), quickbuttonsini::kMaxSlots);
}

// Caption and text are cut to 1023 characters each, and grab() then makes the bar paint a caption
// far wider than its button.
TEST_F(QuickButtonsTest, LongTextsAreKeptUpToTheFileLimit) {
    const QByteArray longText(5000, 'x');
    writeIni("[Info]\nDefaultSlot=1\n[Slot1]\nButtons=1\nCaption1=" + longText +
             "\nText1=" + longText + "\n");
    auto bar = makeBar();
    ASSERT_EQ(bar->model().buttons().size(), 1);
    EXPECT_EQ(bar->model().buttons().first().Text.size(), 1023);
    EXPECT_EQ(bar->model().buttons().first().Caption.size(), 1023);
    bar->grab();  // paints without trouble
}

// Buttons are 80 wide with a gap of 1: the first covers 18 to 98, the second 99 to 179, the third
// starts at 180. Right and Bottom lie just outside the button, so x 97 hits the first one and x 98
// hits nothing. The two QRects are built from corner points, which QRect counts as inside.
TEST_F(QuickButtonsTest, LayoutAndHitTest) {
    auto bar = makeBar();
    const QuickButtonsModel& m = bar->model();
    ASSERT_EQ(m.buttons().size(), 3);
    const ButtonEntry& one = m.buttons().at(0);
    const ButtonEntry& two = m.buttons().at(1);
    EXPECT_EQ((QList<int>{one.Left, one.Top, one.Right, one.Bottom}), (QList<int>{18, 2, 98, 22}));
    EXPECT_EQ((QList<int>{two.Left, two.Right}), (QList<int>{99, 179}));
    EXPECT_EQ(m.MenuButtonRect(), QRect(QPoint(2, 2), QPoint(16, 21)));
    EXPECT_EQ(m.GlyphRect(), QRect(QPoint(3, 0), QPoint(16, 23)));

    struct {
        QPoint p;
        // ButtonAt() counts from 1, as 0 means no button.
        int button;
    } hits[] = {{{18, 2}, 1}, {{97, 21}, 1}, {{98, 10}, 0}, {{99, 10}, 2}, {{180, 10}, 3},
                {{18, 1}, 0}, {{18, 22}, 0}, {{-1, -1}, 0}, {{300, 10}, 0}};
    for (const auto& h : hits) {
        EXPECT_EQ(m.ButtonAt(h.p), h.button) << h.p.x() << "," << h.p.y();
    }

    // Only the lower edges follow the height: Bottom stays 2 less than the height (24 gives 22, 40
    // gives 38), and the menu button's last row 3 less (21 and 37).
    bar->resize(600, 40);
    EXPECT_EQ(m.buttons().at(2).Bottom, 38);
    EXPECT_EQ(m.MenuButtonRect().bottom(), 37);
}

// Going straight from one button to the next raises only the new Hover. Out comes when the mouse
// reaches an empty part of the bar, and leaving the bar from a button raises MouseOut without an
// Out before it. After that the model has no mouse point, no hover text and no capture.
TEST_F(QuickButtonsTest, HoverMovesFromButtonToButtonThenOutAndAway) {
    auto bar = makeBar();
    QuickButtonsModel& m = bar->model();
    QStringList* log = RecordEvents(m, bar.get());
    m.MouseMove({20, 10});
    m.MouseMove({30, 10});   // same button: nothing new
    m.MouseMove({120, 10});  // next button
    m.MouseMove({400, 10});  // empty part of the bar
    m.MouseMove({130, 10});
    m.MouseMove({130, 50});  // out of the bar, straight from a button
    EXPECT_EQ(*log, (QStringList{"Hover hi all", "Hover rofl", "Out", "Hover rofl", "MouseOut"}));
    EXPECT_EQ(m.MousePoint(), QPoint(-1, -1));
    EXPECT_TRUE(m.HoverText().isEmpty());
    EXPECT_FALSE(m.Captured());
}

TEST_F(QuickButtonsTest, ClickOnARestingMouseRaisesEventsInOrder) {
    auto bar = makeBar();
    bar->show();
    QStringList* log = RecordEvents(bar->model(), bar.get());
    bar->model().MouseMove({120, 10});
    // The hover caused by the resting mouse is dropped, so the Out and the Hover checked below
    // belong to the click itself.
    log->clear();
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(120, 10));
    // buttonFill() counts from 0, unlike ButtonAt(): index 1 is the second button, "rofl".
    EXPECT_EQ(bar->model().buttonFill(1), QuickButtonsModel::Fill::Pressed);
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(120, 10));
    EXPECT_EQ(*log, (QStringList{"Out", "Hover rofl",
                                 "Clicked rofl|/me rolls on the floor laughing", "DeFocus"}));
}

// A click at x 8 lies in the menu button (2 to 16). It must open the menu, give up the focus once
// and forget the mouse point, without clicking a quick button.
TEST_F(QuickButtonsTest, ReleaseOverTheMenuButtonOpensTheSlotMenuOnly) {
    writeIni(kTwoSlots);
    auto bar = makeBar();
    bar->show();
    QStringList* log = RecordEvents(bar->model(), bar.get());
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(8, 10));
    // The pop-up may take the mouse away from the bar (MouseOut); no button is clicked.
    EXPECT_EQ(log->filter(QStringLiteral("Clicked")), QStringList());
    EXPECT_EQ(log->filter(QStringLiteral("DeFocus")), QStringList{"DeFocus"});
    EXPECT_TRUE(bar->mnuChoose()->isVisible());
    EXPECT_EQ(bar->model().MousePoint(), QPoint(-1, -1));
    // The pop-up is closed first; the entries are then triggered directly, which does not need an
    // open menu.
    bar->mnuChoose()->hide();

    // Choosing slot 1 from the menu, then the built-in set.
    log->clear();
    bar->mnuChoose()->actions().at(1)->trigger();
    EXPECT_EQ(bar->model().CurrentSlot(), 1);
    EXPECT_EQ(Captions(bar->model().buttons()), QStringList{"moin"});
    bar->mnuChoose()->actions().at(0)->trigger();
    EXPECT_EQ(Captions(bar->model().buttons()), kBuiltInCaptions);
    EXPECT_EQ(log->filter(QStringLiteral("DeFocus")), (QStringList{"DeFocus", "DeFocus"}));
}

// The file names no default slot, so the bar starts with the built-in set and without a warning.
// Choosing the slot with 21 buttons shows one box and leaves the old buttons in place, whereas a
// bar that starts on such a slot stays empty.
TEST_F(QuickButtonsTest, RefusedSlotKeepsThePreviousButtons) {
    writeIni("[Info]\nSlots=1\n[Slot1]\nTitle=voll\nButtons=21\n");
    auto bar = makeBar();
    ASSERT_EQ(Captions(bar->model().buttons()), kBuiltInCaptions);
    bar->mnuChoose()->actions().at(1)->trigger();
    EXPECT_EQ(Captions(bar->model().buttons()), kBuiltInCaptions);
    EXPECT_EQ(services.boxes.size(), 1);
}

// The bar is built while no file exists and so has only the built-in entry. DoUpdate() reads the
// new file and adds its slot to the menu.
TEST_F(QuickButtonsTest, FileEditsShowAtTheNextChoice) {
    auto bar = makeBar();
    writeIni("[Info]\nSlots=1\n[Slot1]\nTitle=neu\nButtons=1\nCaption1=neu\n");
    bar->DoUpdate();
    ASSERT_EQ(bar->mnuChoose()->actions().size(), 2);
    EXPECT_EQ(bar->mnuChoose()->actions().at(1)->text(), QStringLiteral("neu"));
}

// Both bars start on the file's default slot 2, and a choice in one must not reach the other: the
// slot belongs to the bar, not to the program.
TEST_F(QuickButtonsTest, EachBarHasItsOwnSlot) {
    writeIni(kTwoSlots);
    auto first = makeBar();
    auto second = makeBar();
    first->mnuChoose()->actions().at(1)->trigger();
    EXPECT_EQ(first->model().CurrentSlot(), 1);
    EXPECT_EQ(second->model().CurrentSlot(), 2);
}

// x 100 lies on the second button. x 5 lies on the menu button, which has no tip.
TEST_F(QuickButtonsTest, TooltipShowsTheButtonText) {
    auto bar = makeBar();
    bar->show();
    EXPECT_EQ(bar->model().ToolTipAt({100, 10}), QStringLiteral("/me rolls on the floor laughing"));
    EXPECT_TRUE(bar->model().ToolTipAt({5, 10}).isEmpty());
    QHelpEvent help(QEvent::ToolTip, QPoint(100, 10), bar->mapToGlobal(QPoint(100, 10)));
    // sendEvent() returns after the event has been handled, so the tip can be read at once without
    // waiting.
    QApplication::sendEvent(bar.get(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("/me rolls on the floor laughing"));
    QToolTip::hideText();
}

// The mouse rests on a quick button of a window while another window is the active one: the
// tip still comes, and the window around the bar is not told to show every tip when inactive.
TEST_F(QuickButtonsTest, TooltipShowsWhileAnotherWindowIsActive) {
    QWidget frame;
    frame.resize(640, 80);
    auto* bar = new ctlQuickButtons(&frame);
    bar->setGeometry(0, 40, 600, 24);
    frame.show();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // If the bar's window were active, the tip would come anyway and the test would prove nothing.
    ASSERT_FALSE(bar->isActiveWindow());
    // Removes a tip left over from before, which could otherwise satisfy the wait below.
    QToolTip::hideText();

    const QPoint rofl(100, 10);
    QMouseEvent move(QEvent::MouseMove, rofl, bar->mapToGlobal(rofl), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    // Qt shows a tip only after the mouse has rested for a while, so the test waits for it, 10
    // seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 10000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("/me rolls on the floor laughing"));
    // With this attribute set on the window, Qt would show tips for all its widgets while it is
    // inactive, not just for the bar.
    EXPECT_FALSE(frame.testAttribute(Qt::WA_AlwaysShowToolTips));
    QToolTip::hideText();
}

// The menu button is child 0 and the quick buttons follow from 1, so three buttons make four
// children and "rofl" is child 2. Names come from the captions, descriptions from the texts.
TEST_F(QuickButtonsTest, ScreenReaderSeesMenuAndButtons) {
    auto bar = makeBar();
    bar->show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ToolBar);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Schnellbuttons"));
    ASSERT_EQ(iface->childCount(), 4);
    EXPECT_EQ(iface->child(0)->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("Buttonleiste wählen"));
    QAccessibleInterface* rofl = iface->child(2);
    EXPECT_EQ(rofl->role(), QAccessible::PushButton);
    EXPECT_EQ(rofl->text(QAccessible::Name), QStringLiteral("rofl"));
    EXPECT_EQ(rofl->text(QAccessible::Description),
              QStringLiteral("/me rolls on the floor laughing"));
    EXPECT_EQ(iface->indexOfChild(rofl), 2);
    // Accessible rectangles are in screen coordinates, so the button's corner (99, 2) in the bar
    // has to be mapped first; childAt() takes screen positions in the same way.
    EXPECT_EQ(rofl->rect().topLeft(), bar->mapToGlobal(QPoint(99, 2)));
    EXPECT_EQ(
        iface->childAt(bar->mapToGlobal(QPoint(100, 5)).x(), bar->mapToGlobal(QPoint(100, 5)).y()),
        rofl);

    QStringList* log = RecordEvents(bar->model(), bar.get());
    ASSERT_NE(rofl->actionInterface(), nullptr);
    // Pressing through the screen reader raises the click and DeFocus but no hover events, because
    // no mouse is involved.
    rofl->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(*log, (QStringList{"Clicked rofl|/me rolls on the floor laughing", "DeFocus"}));

    // A slot with fewer buttons: the old third child is gone.
    writeIni("[Info]\nSlots=1\n[Slot1]\nButtons=1\nCaption1=a\n");
    bar->DoUpdate();
    bar->mnuChoose()->actions().at(1)->trigger();
    // The interface obtained at the start has to follow the new slot: the menu button and one
    // quick button.
    EXPECT_EQ(iface->childCount(), 2);
}

using ChannelQuickButtonsTest = WindowsTest;

// Types the text of "hi all" by hand first and keeps the lines sent for it as the model answer, so
// the test needs no knowledge of their format. It counts on the bar showing the built-in set.
TEST_F(ChannelQuickButtonsTest, ButtonInTheChannelWindowSendsItsText) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    auto* bar = qobject_cast<ctlQuickButtons*>(named<QWidget>(window, "qbuQuickButtons"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Schnellbuttons"));
    window->ProcessTalkMessage(QStringLiteral("/me begrüßt alle"));
    const QStringList typed = socket->takeSentLines();
    // Without this check two empty lists would compare as equal and a button that sends nothing
    // would pass.
    ASSERT_FALSE(typed.isEmpty());
    // x 20 is just inside the first button, which starts at 18; half the height works for any
    // height the window gives the bar.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(20, bar->height() / 2));  // "hi all"
    EXPECT_EQ(socket->takeSentLines(), typed);
}

}  // namespace
