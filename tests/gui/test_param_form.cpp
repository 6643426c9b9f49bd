#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <set>

#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "ScriptedPrompter.h"
#include "ScrollSight.h"
#include "app/StartSequence.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StationDialog.h"
#include "comm/ui/ProgressDialog.h"
#include "loader/DefLoader.h"
#include "params/Lookups.h"
#include "params/FormKeys.h"
#include "params/ui/ParamForm.h"

namespace vq {
namespace {

using test::FakeClock;
using test::FakeSerialPort;
using test::ScriptedPrompter;

// Message boxes answered from a script; with a window given, each box also takes the activation
// from the main window while it is up, as a real one does.
class BoxPrompter final : public Prompter {
public:
    explicit BoxPrompter(ScriptedPrompter& script) : script_(script) {}
    Answer Ask(const Prompt& prompt) override {
        if (window) {
            window->show();
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        const Answer answer = script_.Ask(prompt);
        if (window) window->hide();
        return answer;
    }
    QWidget* window = nullptr;

private:
    ScriptedPrompter& script_;
};

// The parameter form in the main window, created with the definition of the model loaded.
class ParamFormTest : public ::testing::Test {
protected:
    void SetUp() override { Open(true, 0); }

    void Open(bool modbus, int curSTNO) {
        form = nullptr;
        main.reset();
        progress.reset();
        prog = std::make_unique<Program>();
        prog->settings.ModbusMode = modbus;
        prog->settings.MsgTitle = kMsgTitle;
        const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
        ASSERT_TRUE(file.ok());
        ApplyDefAll(prog->stations, file.def);
        prog->stations.CurSTNO = static_cast<std::int16_t>(curSTNO);
        prog->Cur().Model.Set("M512");
        prog->settings.AcceptedModel = "M512";
        prog->settings.DefLoaded = true;
        prog->settings.StartDir = VQ_SOURCE_DIR "/data";  // the definition, the report templates
        prog->settings.DefFileName = kDefFileName;
        main = std::make_unique<MainWindow>(*prog, boxes, port);
        progress = std::make_unique<ProgressDialog>(*prog);
        main->SetTransferParts(clock, *progress);
        main->resize(1280, 1000);
        main->show();
        form = main->ParaForm();
        main->ShowChild(ChildKind::ParameterForm);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    CtlRef Find(Ctl array, const std::string& tag) const {
        for (int i = 0; i < form->Count(array); ++i) {
            if (form->Tag({array, i}) == tag) return {array, i};
        }
        ADD_FAILURE() << "no element tagged " << tag;
        return {array, 0};
    }
    template <typename W>
    W* Get(Ctl array, const std::string& tag) const {
        return qobject_cast<W*>(form->Widget(Find(array, tag)));
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }

    // A click (or double-click) where a real one arrives: at the widget's place in the native window
    // of the top widget it stands in.
    static void Mouse(QWidget* w, QTest::MouseAction action = QTest::MouseClick) {
        QWidget* top = w->window();
        QWindow* window = top->windowHandle();
        ASSERT_NE(nullptr, window);
        const QPoint at = w->mapTo(top, w->rect().center());
        if (action == QTest::MouseDClick) {
            QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        }
    }

    // A text dragged over a widget and dropped, where a real drop arrives: at the widget's place in
    // the native window, which hands it to the widget there that takes drops, if any.
    static void Drop(QWidget* w, const QString& text) {
        QWidget* top = w->window();
        QWindow* window = top->windowHandle();
        ASSERT_NE(nullptr, window);
        const QPoint at = w->mapTo(top, w->rect().center());
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        if (!enter.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(window, &leave);
            return;
        }
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
    }

    // One key press with `held` the modifier state once the key is down. The window system reports
    // the state before a modifier key goes down, and Qt adds the key's own modifier to it.
    static void Press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers held) {
        Qt::KeyboardModifiers before = held;
        if (key == Qt::Key_Shift) before ^= Qt::ShiftModifier;
        if (key == Qt::Key_Control) before ^= Qt::ControlModifier;
        if (key == Qt::Key_Alt) before ^= Qt::AltModifier;
        QKeyEvent press(QEvent::KeyPress, key, before);
        ASSERT_EQ(held, press.modifiers());
        QApplication::sendEvent(w, &press);
    }

    // The commits the form asks for, in order: ("left", code) for an entry left, ("on" or "off",
    // code) for an option button chosen.
    using Events = std::vector<std::pair<std::string, std::string>>;
    void RecordCommits(Events& events) {
        QObject::connect(form, &ParamForm::EntryLeft, form,
                         [this, &events](CtlRef r) { events.emplace_back("left", form->Tag(r)); });
        QObject::connect(form, &ParamForm::OptionChosen, form, [this, &events](CtlRef r) {
            events.emplace_back(r.array == Ctl::OnButton ? "on" : "off", form->Tag(r));
        });
    }

    std::unique_ptr<Program> prog;
    ScriptedPrompter prompts;
    BoxPrompter boxes{prompts};
    FakeClock clock;
    FakeSerialPort port{clock};
    std::unique_ptr<ProgressDialog> progress;
    std::unique_ptr<MainWindow> main;
    ParamForm* form = nullptr;
};

TEST_F(ParamFormTest, KeysTypedIntoEntryBoxes) {
    struct Case {
        Ctl array;
        const char* tag;
        const char* typed;
        const char* shown;
    } cases[] = {
        {Ctl::Text1, "PASS", "a1f-.g", "A1F"},  // hexadecimal: a to f upper case, no sign or point
        {Ctl::Text1, "DP01", "bE", "BE"},
        {Ctl::Text1, ":SVL", "a-1.5x", "-1.5"},  // decimal: no letters
        {Ctl::Time_m, "TM1Rm", "5a", "5"},       // a minutes box names no parameter: decimal
    };
    for (const Case& c : cases) {
        auto* box = qobject_cast<QLineEdit*>(form->Widget(Find(c.array, c.tag)));
        ASSERT_NE(nullptr, box) << c.tag;
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(QString::fromLatin1(c.shown), box->text()) << c.tag;
    }
    // BackSpace edits; Enter types nothing into the box.
    auto* box = Get<QLineEdit>(Ctl::Text1, ":SVH");
    box->setText(QStringLiteral("12"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(QStringLiteral("1"), box->text());
    auto* hex = Get<QLineEdit>(Ctl::Text1, "PAS1");
    hex->setText(QStringLiteral("AB"));
    QTest::keyClick(hex, Qt::Key_Backspace);
    EXPECT_EQ(QStringLiteral("A"), hex->text());
    // The longest input of each box holds for the changed keys too.
    auto* mask = Get<QLineEdit>(Ctl::Text1, "DP02");
    mask->clear();
    QTest::keyClicks(mask, QStringLiteral("abcde"));
    EXPECT_EQ(QStringLiteral("ABCD"), mask->text());
    // The length limits typing only: a value the program writes shows whole ("100.0" in a box of
    // four), and a number cut to fit would be another number.
    const CtlRef pgap = Find(Ctl::Text1, "PGAP");
    form->SetText(pgap, "100.0");
    EXPECT_EQ("100.0", form->Text(pgap));
    auto* gap = qobject_cast<QLineEdit*>(form->Widget(pgap));
    QTest::keyClicks(gap, QStringLiteral("1"));
    EXPECT_EQ(QStringLiteral("100.0"), gap->text());
    QTest::keyClick(gap, Qt::Key_Backspace);
    QTest::keyClicks(gap, QStringLiteral("1"));
    EXPECT_EQ(QStringLiteral("100."), gap->text());
    // The box's own Ctrl shortcuts work: select all, then what is typed replaces the whole value
    // even in a full box; copy and paste.
    auto* p = Get<QLineEdit>(Ctl::Text1, ":::P");
    p->setText(QStringLiteral("123.0"));
    p->setFocus();
    QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(p, QStringLiteral("5.5"));
    EXPECT_EQ(QStringLiteral("5.5"), p->text());
    QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(p, Qt::Key_C, Qt::ControlModifier);
    auto* i = Get<QLineEdit>(Ctl::Text1, ":::I");
    i->setFocus();
    QTest::keyClick(i, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(i, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(QStringLiteral("5.5"), i->text());
    // A drop would pass by the key filter and the commit: a text dropped on a box goes nowhere.
    const CtlRef hours = Find(Ctl::Time_h, "TM1R");
    for (const CtlRef box : {Find(Ctl::Text1, ":::P"), hours, CtlRef{Ctl::Time_m, hours.index}}) {
        form->SSTab1()->setCurrentIndex(form->Layout().TabOf(box));
        const std::string before = form->Text(box);
        Drop(form->Widget(box), QStringLiteral("12"));
        EXPECT_EQ(before, form->Text(box)) << form->Tag(box);
        EXPECT_FALSE(form->Given(box)) << form->Tag(box);
    }
}

TEST_F(ParamFormTest, EnterGoesToTheNextEntryAndWraps) {
    // The entry with the lowest TabIndex, and the visible one with the highest below 400.
    QWidget* lowest = nullptr;
    QWidget* highest = nullptr;
    int lo = 1000, hi = -1;
    for (Ctl a : {Ctl::Text1, Ctl::Combo1, Ctl::Time_h, Ctl::Time_m}) {
        for (int i = 0; i < form->Count(a); ++i) {
            const CtlRef r{a, i};
            const int t = form->TabIndex(r);
            if (t >= kEnterSkipTabIndex || !form->Visible(r) || form->Layout().TabOf(r) == kAdjTab) continue;
            if (t < lo) lo = t, lowest = form->Widget(r);
            if (t > hi) hi = t, highest = form->Widget(r);
        }
    }
    ASSERT_TRUE(lowest && highest);
    highest->setFocus();
    QTest::keyClick(highest, Qt::Key_Return);
    EXPECT_EQ(lowest, Focused());
    EXPECT_EQ(kTrendTab, form->SSTab1()->currentIndex()) << "the entry's page is shown";

    // From ":AL1" (400 or more) to the lowest too.
    form->SSTab1()->setCurrentIndex(kOperationTab);
    auto* al1 = Get<QLineEdit>(Ctl::Text1, ":AL1");
    al1->setFocus();
    QTest::keyClick(al1, Qt::Key_Enter);
    EXPECT_EQ(lowest, Focused());

    // Within a tab, to the next entry; the unselected button of a pair is passed over.
    form->SSTab1()->setCurrentIndex(kPidTab);
    form->SetValue(Find(Ctl::OffButton, ":PMV"), true);
    auto* emv2 = Get<QLineEdit>(Ctl::Text1, "EMV2");
    emv2->setFocus();
    QTest::keyClick(emv2, Qt::Key_Return);
    EXPECT_EQ(form->Widget(Find(Ctl::OffButton, ":PMV")), Focused());
}

// With MODBUS the display leaves the communication entries read-only, and Enter passes over them.
TEST_F(ParamFormTest, EnterPassesOverTheDisabledCommunicationEntries) {
    const CtlRef stno = Find(Ctl::Text1, "STNO");
    EXPECT_FALSE(form->Enabled(stno));
    QWidget* before = nullptr;
    int best = -1;
    for (Ctl a : {Ctl::Text1, Ctl::Combo1, Ctl::Time_h, Ctl::Time_m}) {
        for (int i = 0; i < form->Count(a); ++i) {
            const int t = form->TabIndex({a, i});
            if (t < form->TabIndex(stno) && t > best && form->Visible({a, i}))
                best = t, before = form->Widget({a, i});
        }
    }
    ASSERT_NE(nullptr, before);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Return);
    EXPECT_EQ(Get<QLineEdit>(Ctl::Text1, "PGAP"), Focused());
    EXPECT_EQ(kFeedbackTab, form->SSTab1()->currentIndex());
}

TEST_F(ParamFormTest, AdjustmentTabChords) {
    Open(false, 0);  // the adjustment list is an entry with the own protocol
    QTabWidget* tabs = form->SSTab1();
    EXPECT_FALSE(tabs->isTabVisible(kAdjTab));
    auto* box = Get<QLineEdit>(Ctl::Text1, "FNSV");
    box->setFocus();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool shown;
    } steps[] = {
        {Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier, true},  // the modifier key itself counts
        {Qt::Key_A, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true},  // three: nothing
        {Qt::Key_5, Qt::NoModifier, true},
        {Qt::Key_X, Qt::AltModifier, false},
        {Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::Key_Alt, Qt::AltModifier, false},
    };
    for (const Step& s : steps) {
        Press(box, s.key, s.mods);
        EXPECT_EQ(s.shown, tabs->isTabVisible(kAdjTab)) << s.key;
        EXPECT_EQ(s.shown, prog->settings.AdjMode) << s.key;
    }
    // The chords work wherever the focus is on the form, a list too.
    auto* list = Get<QComboBox>(Ctl::Combo1, ":SVN");
    Press(list, Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(tabs->isTabVisible(kAdjTab));

    // In adjustment mode Enter reaches the adjustment tab's list, and shows its page.
    const CtlRef com1 = Find(Ctl::Combo1, "COM1");
    QWidget* before = nullptr;
    int best = -1;
    for (int i = 0; i < form->Count(Ctl::Text1); ++i) {
        const CtlRef r{Ctl::Text1, i};
        const int t = form->TabIndex(r);
        if (t < form->TabIndex(com1) && t > best && form->Visible(r)) best = t, before = form->Widget(r);
    }
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Return);
    EXPECT_EQ(form->Widget(com1), Focused());
    EXPECT_EQ(kAdjTab, tabs->currentIndex());
}

TEST_F(ParamFormTest, CaptionByProtocolAndStation) {
    EXPECT_EQ(QStringLiteral("Parameter setting(Station No.= 1)"), form->windowTitle());
    Open(true, 11);
    EXPECT_EQ(QStringLiteral("Parameter setting(Station No.= 12)"), form->windowTitle());
    EXPECT_EQ(QString::fromLatin1(kModbusComFrameTip), form->ComFrame()->toolTip());
    Open(false, 11);
    EXPECT_EQ(QStringLiteral("Parameter setting"), form->windowTitle());
    EXPECT_TRUE(form->ComFrame()->toolTip().isEmpty());
}

TEST_F(ParamFormTest, LoadedStateAndCloseBox) {
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(QPoint(0, 0), sub->pos());
    EXPECT_EQ(kTrendTab, form->SSTab1()->currentIndex());
    EXPECT_FALSE(form->SSTab1()->isTabVisible(kAdjTab));
    EXPECT_EQ("Serial No.", form->Caption({Ctl::PILCT, 1}));
    form->SetText({Ctl::PILC, 1}, std::string("S26\0\0" "45", 7));
    EXPECT_EQ("S26  45", form->Text({Ctl::PILC, 1}));

    auto* com = qobject_cast<QComboBox*>(form->Widget({Ctl::Combo1, 8}));
    ASSERT_EQ(9, com->count());
    EXPECT_EQ(QStringLiteral("96od"), com->itemText(0));
    EXPECT_EQ(QStringLiteral("0:Odd"), com->itemText(6));
    EXPECT_EQ(QStringLiteral("1:Even"), com->itemText(7));
    EXPECT_EQ(QStringLiteral("2:NO"), com->itemText(8));
    // Each list at its first item after the load, before any activation fills it.
    ParamForm fresh(*prog, prompts);
    fresh.Form_Load();
    for (int i = 0; i < fresh.Count(Ctl::Combo1); ++i) EXPECT_EQ(0, fresh.ListIndex(i)) << i;

    // The close box never closes the form: with MODBUS it leads to station selection, with the own
    // protocol nothing happens.
    sub->close();
    EXPECT_EQ(ChildKind::Station, main->ActiveChildKind());
    EXPECT_FALSE(sub->isVisible());
    main->Allpara_display();
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    Open(false, 0);
    sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    sub->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    form->close();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ParamFormTest, HiddenControlsStayHiddenAndOthersCountAsVisible) {
    for (int tab : {3, 4}) {
        form->SSTab1()->setCurrentIndex(tab);
        for (const char* code : {":SV8", "REV8"}) {
            const Ctl a = std::string(code) == "REV8" ? Ctl::Combo1 : Ctl::Text1;
            EXPECT_FALSE(form->Widget(Find(a, code))->isVisible()) << code;
            EXPECT_FALSE(form->Visible(Find(a, code))) << code;
        }
        EXPECT_FALSE(form->Visible(Find(Ctl::OnButton, "CONT")));
        EXPECT_FALSE(form->Widget(Find(Ctl::OnButton, "CONT"))->isVisible());
        int shownSv15 = 0;
        for (int i = 0; i < form->Count(Ctl::Text1); ++i) {
            if (form->Tag({Ctl::Text1, i}) != "SV15") continue;
            const bool flag = form->Visible({Ctl::Text1, i});
            shownSv15 += flag ? 1 : 0;
            EXPECT_EQ(flag && tab == kProgramTab, form->Widget({Ctl::Text1, i})->isVisible());
        }
        EXPECT_EQ(1, shownSv15);
    }
    // A control on a page that is not shown counts as visible all the same.
    form->SSTab1()->setCurrentIndex(kTrendTab);
    const CtlRef pvb = Find(Ctl::Text1, ":PVB");
    EXPECT_FALSE(form->Widget(pvb)->isVisible());
    EXPECT_TRUE(form->Visible(pvb));
    EXPECT_TRUE(form->Visible(Find(Ctl::Combo1, "COM1")));
}

TEST_F(ParamFormTest, BlockColoursAndChangeMarks) {
    for (int i = 0; i < form->Count(Ctl::block1_para); ++i) {
        const int tab = form->Layout().TabOf({Ctl::block1_para, i});
        const Rgb expected =
            tab == kCommunicationTab || tab == kMaskFrame ? colour::kLightYellow : colour::kLightCyan;
        EXPECT_EQ(expected, form->BackColor({Ctl::block1_para, i})) << form->Tag({Ctl::block1_para, i});
        EXPECT_FALSE(form->Visible({Ctl::ChangMark, i}));
    }
    // A change mark is a red frame over its block.
    form->SSTab1()->setCurrentIndex(kPidTab);
    const CtlRef block = Find(Ctl::block1_para, ":::P");
    QWidget* label = form->Widget(block);
    const QImage before = label->grab().toImage();
    form->SetVisible({Ctl::ChangMark, block.index}, true);
    const QImage after = label->grab().toImage();
    EXPECT_NE(QColor(Qt::red), before.pixelColor(1, label->height() / 2));
    EXPECT_EQ(QColor(Qt::red), after.pixelColor(1, label->height() / 2));
    EXPECT_EQ(QColor(Qt::red), after.pixelColor(label->width() / 2, label->height() - 2));
    EXPECT_EQ(after.pixelColor(label->width() / 2, label->height() / 2),
              before.pixelColor(label->width() / 2, label->height() / 2));
}

// A click on a block toggles its mask bit; so does a double-click, once: the click in it is the
// toggle, the double-click itself does nothing.
TEST_F(ParamFormTest, AClickOrADoubleClickOnABlockTogglesItsMaskBitOnce) {
    form->SSTab1()->setCurrentIndex(kPidTab);
    const CtlRef block = Find(Ctl::block1_para, ":::P");  // word 3, bit 1
    QWidget* label = form->Widget(block);
    auto* word = Get<QLineEdit>(Ctl::Text1, "DP03");
    const std::int32_t shown = prog->Cur().DispWord[3];
    ASSERT_EQ(0, shown & 2);
    const struct {
        const char* name;
        QTest::MouseAction action;
        bool masked;
    } steps[] = {
        {"click", QTest::MouseClick, true},
        {"double-click", QTest::MouseDClick, false},
        {"double-click", QTest::MouseDClick, true},
        {"click", QTest::MouseClick, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Mouse(label, step.action);
        EXPECT_EQ(step.masked ? (shown | 2) : shown, prog->Cur().DispWord[3]);
        EXPECT_EQ(step.masked ? colour::kDarkCyan : colour::kLightCyan, form->BackColor(block));
        EXPECT_EQ(step.masked ? colour::kLightGrey : colour::kWhite,
                  form->BackColor(Find(Ctl::Text1, ":::P")));
        EXPECT_EQ(QString::number(prog->Cur().DispWord[3], 16).toUpper().rightJustified(4, u'0'),
                  word->text());
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

// A masked list looks as grey as a masked text box, and a shown one as white, by the pixels drawn:
// the face of a list, its arrow part included, is one flat colour, not a shaded button.
TEST_F(ParamFormTest, AMaskedListIsDrawnAsGreyAsAMaskedTextBox) {
    form->SSTab1()->setCurrentIndex(kPidTab);
    auto* rev = Get<QComboBox>(Ctl::Combo1, ":REV");  // word 3, bit 9
    auto* p = Get<QLineEdit>(Ctl::Text1, ":::P");     // word 3, bit 1
    // The colours of a list's face inside its frame, clear of its item and its arrow: the rows along
    // its top and bottom edges, and from top to bottom the columns at its left edge, at the right
    // end of the item's part and on either side of the arrow. Then the middle of a text box right of
    // its digits.
    const auto listFace = [rev] {
        QStyleOptionComboBox opt;
        opt.initFrom(rev);
        opt.editable = false;
        const QStyle* style = rev->style();
        const QRect field =
            style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, rev);
        const QRect arrow = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, rev);
        const int frame = style->pixelMetric(QStyle::PM_ComboBoxFrameWidth, &opt, rev);
        const QRect face = rev->rect().adjusted(frame + 1, frame + 1, -frame - 1, -frame - 1);
        const QImage img = rev->grab().toImage();
        std::set<QRgb> colours;
        for (int x = face.left(); x <= face.right(); ++x) {
            for (int y : {face.top(), face.bottom()}) colours.insert(img.pixelColor(x, y).rgb());
        }
        for (int y = face.top(); y <= face.bottom(); ++y) {
            for (int x : {face.left(), field.right() - 3, arrow.left() + 2, arrow.right() - 2})
                colours.insert(img.pixelColor(x, y).rgb());
        }
        return colours;
    };
    const auto boxFace = [p] {
        p->setText(QString());
        const QImage img = p->grab().toImage();
        return img.pixelColor(p->width() / 2, p->height() / 2).rgb();
    };
    const QRgb white = qRgb(255, 255, 255);
    const QRgb grey = qRgb(224, 224, 224);
    EXPECT_EQ(std::set<QRgb>{white}, listFace());
    EXPECT_EQ(white, boxFace());
    Mouse(form->Widget(Find(Ctl::block1_para, ":REV")));
    Mouse(form->Widget(Find(Ctl::block1_para, ":::P")));
    ASSERT_EQ(colour::kLightGrey, form->BackColor(Find(Ctl::Combo1, ":REV")));
    EXPECT_EQ(std::set<QRgb>{grey}, listFace());
    EXPECT_EQ(grey, boxFace());
    Mouse(form->Widget(Find(Ctl::block1_para, ":REV")));
    EXPECT_EQ(std::set<QRgb>{white}, listFace());
}

// After Report, Station or another window and back, the focus is on the entry the user left; no
// other entry was reached (and committed) on the way.
TEST_F(ParamFormTest, BackFromAnotherWindowTheFocusIsOnTheEntryLeft) {
    Events events;
    RecordCommits(events);
    QWidget other;
    other.resize(200, 100);
    const auto button = [this](const char* key) { return main->Button(QString::fromLatin1(key)); };
    const struct {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    } ways[] = {
        {"Report", [&] { Mouse(button("btnReport")); }, [&] { Mouse(button("btnAllpara")); }},
        {"Station", [&] { Mouse(button("btnSTNO")); },
         [&] {
             ASSERT_EQ(ChildKind::Station, main->ActiveChildKind());
             Mouse(main->StationDlg()->Command1());
         }},
        {"Multi",
         [&] {
             // The dialog is modal: its Cancel is clicked from within, once it is up.
             QTimer::singleShot(0, [] {
                 QWidget* dialog = QApplication::activeModalWidget();
                 ASSERT_NE(nullptr, dialog);
                 ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
                 Mouse(dialog->findChild<QPushButton*>(QStringLiteral("Command3")));
             });
             Mouse(button("btnMulti"));
         },
         [&] { ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())); }},
        {"UpLoad, after its question",
         [&] {
             // The question comes as a window of its own; then the window is disabled while it
             // waits for the transfer, which fails here.
             boxes.window = &other;
             prompts.Expect(std::nullopt, Answer::Ok);
             clock.onEvents = [this] { prog->xfer.ReqUpL = false; };
             Mouse(button("btnUpL"));
             boxes.window = nullptr;
             clock.onEvents = nullptr;
             ASSERT_TRUE(prompts.AllConsumed());
         },
         [&] {
             main->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
         }},
        {"another window",
         [&] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         },
         [&] {
             main->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
         }},
    };
    for (const char* code : {":::P", "PMV1"}) {
        form->SSTab1()->setCurrentIndex(kPidTab);
        auto* box = Get<QLineEdit>(Ctl::Text1, code);
        Mouse(box);
        ASSERT_EQ(box, Focused());
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(code) + ", " + way.name);
            events.clear();
            way.away();
            way.back();
            EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
            EXPECT_EQ(box, Focused());
            EXPECT_EQ(box, form->focusWidget());
            for (const auto& e : events) EXPECT_EQ(code, e.second) << e.first;
        }
    }
}

// Leaving a box or list commits it; an option button commits when it is clicked.
TEST_F(ParamFormTest, FocusEventsThatCommit) {
    Events events;
    RecordCommits(events);
    form->SSTab1()->setCurrentIndex(kPidTab);
    auto* p = Get<QLineEdit>(Ctl::Text1, ":::P");
    auto* rev = Get<QComboBox>(Ctl::Combo1, ":REV");
    auto* pmvOff = qobject_cast<QRadioButton*>(form->Widget(Find(Ctl::OffButton, ":PMV")));
    p->setFocus();
    rev->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(pmvOff, Qt::LeftButton);
    EXPECT_EQ((Events{{"left", ":::P"}, {"left", ":REV"}, {"off", ":PMV"}}), events);
    EXPECT_TRUE(pmvOff->isChecked());

    // The window losing its activation (a message box) commits nothing.
    events.clear();
    p->setFocus();
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(p, &away);
    EXPECT_TRUE(events.empty());

    // A commit whose box moves the focus again does not start a second commit of its entry.
    int nested = 0;
    QObject::connect(form, &ParamForm::EntryLeft, form, [&](CtlRef r) {
        if (form->Tag(r) != ":::I" || nested++ > 0) return;
        QFocusEvent again(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(form->Widget(r), &again);
    });
    auto* i = Get<QLineEdit>(Ctl::Text1, ":::I");
    i->setFocus();
    events.clear();
    p->setFocus();
    EXPECT_EQ((Events{{"left", ":::I"}}), events);
}

// What the user does to an entry marks it as given, what the program puts there does not, and the
// form showing the record again clears every mark.
TEST_F(ParamFormTest, TheUsersActsMarkTheirEntries) {
    form->SSTab1()->setCurrentIndex(kPidTab);
    const CtlRef p = Find(Ctl::Text1, ":::P");
    const CtlRef i = Find(Ctl::Text1, ":::I");
    const CtlRef rev = Find(Ctl::Combo1, ":REV");
    const CtlRef pmv = Find(Ctl::OffButton, ":PMV");
    form->SetText(i, "12");
    form->SetListIndex(rev.index, 1);
    form->SetValue(pmv, true);
    for (const CtlRef ref : {p, i, rev, pmv}) EXPECT_FALSE(form->Given(ref)) << form->Tag(ref);

    auto* box = Get<QLineEdit>(Ctl::Text1, ":::P");
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_FALSE(form->Given(p)) << "moving in the box gives nothing";
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_TRUE(form->Given(p));
    auto* list = Get<QComboBox>(Ctl::Combo1, ":REV");
    list->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(form->Given(rev));
    Mouse(form->Widget(pmv));
    EXPECT_TRUE(form->Given(Find(Ctl::OnButton, ":PMV"))) << "a pair is one entry";
    EXPECT_FALSE(form->Given(i));

    form->Form_Activate();
    for (const CtlRef ref : {p, rev, pmv}) EXPECT_FALSE(form->Given(ref)) << form->Tag(ref);

    // The mark comes before the commit: a click on the button already selected chooses it too, so
    // a pair holding 2 (shown ON) takes 1.
    ParaRec& pair = *ParaByCode(prog->Cur(), ":PMV");
    pair.MaxValue = 3;
    pair.Value = 2;
    form->Form_Activate();
    Mouse(form->Widget(Find(Ctl::OnButton, ":PMV")));
    EXPECT_EQ(1, pair.Value);
}

// Only a button the user chooses (a click, Space, an arrow key) is chosen: Qt handing the focus
// onto a button of the page a tab change shows must not store that button's value.
TEST_F(ParamFormTest, ATabChangeChoosesNoOptionButton) {
    Events events;
    RecordCommits(events);
    QTabBar* bar = form->SSTab1()->tabBar();
    auto* pmvOn = qobject_cast<QRadioButton*>(form->Widget(Find(Ctl::OnButton, ":PMV")));
    auto* pmvOff = qobject_cast<QRadioButton*>(form->Widget(Find(Ctl::OffButton, ":PMV")));
    // The OFF button of tab 2 was the last focus of its page; then an upload brought ON.
    form->SSTab1()->setCurrentIndex(kPidTab);
    QTest::mouseClick(pmvOff, Qt::LeftButton);
    ParaRec& pmv = *ParaByCode(prog->Cur(), ":PMV");
    ASSERT_EQ(0, pmv.Value);
    pmv.Value = 1;
    form->Form_Activate();
    ASSERT_TRUE(pmvOn->isChecked());
    auto* pln1 = Get<QComboBox>(Ctl::Combo1, "PLN1");
    form->SetFocus(Find(Ctl::Combo1, "PLN1"));
    ASSERT_EQ(pln1, Focused());
    events.clear();

    // A click on a tab's caption: the entry left is committed, the focus stays on the captions.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kPidTab).center());
    EXPECT_EQ(kPidTab, form->SSTab1()->currentIndex());
    EXPECT_EQ((Events{{"left", "PLN1"}}), events);
    EXPECT_EQ(bar, Focused());
    EXPECT_EQ(1, pmv.Value);

    // Enter across tabs, from PLN1, the last entry of tab 1, to the first of tab 2.
    form->SetFocus(Find(Ctl::Combo1, "PLN1"));
    events.clear();
    QTest::keyClick(pln1, Qt::Key_Return);
    EXPECT_EQ(kPidTab, form->SSTab1()->currentIndex());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ((std::pair<std::string, std::string>{"left", "PLN1"}), events.front());
    for (const auto& e : events) EXPECT_EQ("left", e.first) << e.second;
    EXPECT_EQ(1, pmv.Value);

    // The keyboard within a pair still chooses.
    pmvOn->setFocus(Qt::TabFocusReason);
    events.clear();
    QTest::keyClick(pmvOn, Qt::Key_Right);
    EXPECT_EQ((Events{{"off", ":PMV"}}), events);
}

// The form sees the keys wherever its focus is, the tab captions included.
TEST_F(ParamFormTest, KeysReachTheFormFromTheTabCaptions) {
    QTabBar* bar = form->SSTab1()->tabBar();
    form->SSTab1()->setCurrentIndex(kAlarmTab);
    bar->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(bar, Qt::Key_Return);
    const std::optional<CtlRef> at = form->ActiveControl();
    ASSERT_TRUE(at);
    EXPECT_EQ(8, form->Layout().TabOf(*at)) << "the first entry of the tab shown";
    bar->setFocus(Qt::MouseFocusReason);
    Press(bar, Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(form->SSTab1()->isTabVisible(kAdjTab));
    EXPECT_TRUE(prog->settings.AdjMode);
}

// Every way through the tab captions (the arrow keys, the wheel over the captions, Home, End, Ctrl
// with Tab, PgUp or PgDn) stops at the tabs shown: the adjustment tab only in adjustment mode, and
// the page shown is always that of the caption selected. (Ctrl+Tab is the main window's, between its
// windows.)
TEST_F(ParamFormTest, TheWaysThroughTheTabCaptionsReachOnlyTheTabsShown) {
    Open(false, 0);
    QTabWidget* tabs = form->SSTab1();
    QTabBar* bar = tabs->tabBar();
    QWindow* window = main->windowHandle();
    const auto selected = [&] {
        EXPECT_EQ(bar->currentIndex(), tabs->currentIndex());
        EXPECT_TRUE(tabs->currentWidget()->isVisible()) << "the page of the caption selected";
        return tabs->currentIndex();
    };
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [=] {
            if (mods & Qt::ControlModifier) QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
            QTest::keyClick(window, k, mods);
            if (mods & Qt::ControlModifier) QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
        };
    };
    const auto wheel = [&](int steps) {
        return [&, steps] {
            const QPoint at = bar->mapTo(main.get(), bar->tabRect(bar->currentIndex()).center());
            QWheelEvent turn(at, main->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(window, &turn);
        };
    };
    const Way right{"Right", key(Qt::Key_Right)};
    const Way left{"Left", key(Qt::Key_Left)};
    const Way wheelDown{"wheel down", wheel(-1)};
    const Way wheelUp{"wheel up", wheel(1)};
    const Way others[] = {{"Home", key(Qt::Key_Home)},
                          {"End", key(Qt::Key_End)},
                          {"Down", key(Qt::Key_Down)},
                          {"Up", key(Qt::Key_Up)},
                          {"Ctrl+Tab", key(Qt::Key_Tab, Qt::ControlModifier)},
                          {"Ctrl+Shift+Tab", key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)},
                          {"Ctrl+PgDn", key(Qt::Key_PageDown, Qt::ControlModifier)},
                          {"Ctrl+PgUp", key(Qt::Key_PageUp, Qt::ControlModifier)}};

    // Tab reaches the captions from the entry before them in the focus order.
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(bar, Focused());
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(bar, Focused());
    ASSERT_EQ(kTrendTab, selected());

    struct Step {
        const Way& way;
        int from;
        int to;
    };
    const auto walk = [&](std::initializer_list<Step> steps) {
        for (const Step& s : steps) {
            tabs->setCurrentIndex(s.from);
            s.way.go();
            EXPECT_EQ(s.to, selected()) << s.way.name << " from " << s.from;
        }
    };
    for (int n = 1; n <= kFormTabs; ++n) {
        right.go();
        EXPECT_EQ(std::min(n, kConfigurationTab), selected()) << n << " times Right";
    }
    walk({{right, kConfigurationTab, kConfigurationTab},
          {wheelDown, kConfigurationTab, kConfigurationTab},
          {left, kConfigurationTab, kPasswordTab},
          {wheelUp, kConfigurationTab, kPasswordTab},
          {left, kTrendTab, kTrendTab}});
    for (const Way& w : others) {
        for (const int from : {kTrendTab, kConfigurationTab}) {
            tabs->setCurrentIndex(from);
            w.go();
            EXPECT_NE(kAdjTab, selected()) << w.name << " from " << from;
        }
    }
    EXPECT_EQ(bar, Focused());
    EXPECT_FALSE(tabs->isTabVisible(kAdjTab));

    // In adjustment mode the adjustment tab is one of the tabs shown, reached as any other.
    Press(bar, Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(prog->settings.AdjMode);
    walk({{right, kConfigurationTab, kAdjTab},
          {wheelDown, kConfigurationTab, kAdjTab},
          {left, kAdjTab, kConfigurationTab}});
    // Hidden while it is selected, it gives way to a tab shown.
    tabs->setCurrentIndex(kAdjTab);
    Press(bar, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_FALSE(prog->settings.AdjMode);
    EXPECT_EQ(kConfigurationTab, selected());
    walk({{right, kConfigurationTab, kConfigurationTab}, {wheelDown, kConfigurationTab, kConfigurationTab}});
}

// Every tab is readable without scrolling on a 1280 by 1024 screen: the form fits the main
// window's client area there, and no block or editor is cut by its page.
TEST_F(ParamFormTest, FitsTheScreenWithEveryBlockInside) {
    const QSize room(1280 - 16, 1024 - 200);  // frame, title, menu, toolbar, status bar
    const QSize size = form->parentWidget()->frameGeometry().size();
    EXPECT_LE(size.width(), room.width());
    EXPECT_LE(size.height(), room.height());
    Press(form->SSTab1()->tabBar(), Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier);  // every tab shown
    for (int tab = 0; tab < kFormTabs; ++tab) {
        form->SSTab1()->setCurrentIndex(tab);
        QWidget* page = form->SSTab1()->widget(tab);
        // VQ_SHOT_DIR=folder keeps a picture of each tab, to look at.
        if (const QByteArray dir = qgetenv("VQ_SHOT_DIR"); !dir.isEmpty()) {
            form->parentWidget()->grab().save(QString::fromLocal8Bit(dir) +
                                              QStringLiteral("/form-tab%1.png").arg(tab));
        }
        for (int i = 0; i < form->Count(Ctl::block1_para); ++i) {
            QWidget* w = form->Widget({Ctl::block1_para, i});
            if (!page->isAncestorOf(w) || !form->Visible({Ctl::block1_para, i})) continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            EXPECT_TRUE(page->rect().contains(r)) << form->Tag({Ctl::block1_para, i});
        }
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            EXPECT_TRUE(page->rect().contains(r)) << w->objectName().toStdString() << " on tab " << tab;
        }
    }
}

// On a smaller screen the form scrolls within the main window, which fits the screen with its status
// bar: every tab caption and the mask frame's last block can be brought into sight, an entry that
// takes the focus out of sight (Enter, Tab) is brought into it, and so is the caption selected while
// the captions have the focus. The rooms are what 1024 x 768 and 1280 x 1024 at a scale factor of 2
// (640 x 512) leave beside a window's frame.
TEST_F(ParamFormTest, ScrollsOnASmallScreenToEveryCaptionAndTheMaskFramesLastBlock) {
    Press(form->SSTab1()->tabBar(), Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier);  // every tab shown
    QTabBar* captions = form->SSTab1()->tabBar();
    QMdiArea* area = main->MdiArea();
    const CtlRef lastBlock = Find(Ctl::block1_para, "DP30");
    const CtlRef lastBox = Find(Ctl::Text1, "DP30");
    for (const QSize room : {QSize(1024 - 8, 768 - 32), QSize(640 - 8, 512 - 32)}) {
        SCOPED_TRACE(room.width());
        main->resize(room);
        QCoreApplication::processEvents();
        EXPECT_EQ(room, main->size()) << "the window fits";
        EXPECT_TRUE(main->rect().contains(main->statusBar()->geometry()));
        for (int tab = 0; tab < kFormTabs; ++tab)
            EXPECT_TRUE(test::CanBeScrolledIntoSight(*area, *captions, captions->tabRect(tab))) << tab;
        for (const CtlRef r : {lastBlock, lastBox}) {
            QWidget* w = form->Widget(r);
            EXPECT_TRUE(test::CanBeScrolledIntoSight(*area, *w, w->rect()));
        }

        // Back to the top left; the focus going to the last box brings it into sight.
        captions->setFocus();
        test::CanBeScrolledIntoSight(*area, *captions, captions->tabRect(0));
        QWidget* box = form->Widget(lastBox);
        ASSERT_FALSE(test::InSight(*area, *box, box->rect()));
        form->SetFocus(lastBox);
        ASSERT_EQ(box, QApplication::focusWidget());
        EXPECT_TRUE(test::InSight(*area, *box, box->rect()));

        // The captions taking the focus (Shift+Tab from the first entry of the page) bring the one
        // selected into sight, and so does each arrow key that selects another.
        form->SSTab1()->setCurrentIndex(kConfigurationTab);
        QWidget* first = captions->nextInFocusChain();
        while (!first->isVisible() || !(first->focusPolicy() & Qt::TabFocus))
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(main->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(captions, QApplication::focusWidget());
        EXPECT_TRUE(test::InSight(*area, *captions, captions->tabRect(kConfigurationTab)));
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
            for (int n = 0; n < kFormTabs; ++n) {
                QTest::keyClick(main->windowHandle(), key);
                const int tab = captions->currentIndex();
                EXPECT_TRUE(test::InSight(*area, *captions, captions->tabRect(tab))) << tab;
            }
        }

        // A click on a caption in sight selects it where it stands, whichever was selected before.
        form->SetFocus(lastBox);
        captions->setCurrentIndex(kTrendTab);
        ASSERT_TRUE(test::CanBeScrolledIntoSight(*area, *captions, captions->tabRect(kPasswordTab)));
        const QPoint view(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                          captions->mapTo(main.get(), captions->tabRect(kPasswordTab).center()));
        EXPECT_EQ(kPasswordTab, captions->currentIndex());
        EXPECT_EQ(captions, QApplication::focusWidget());
        EXPECT_EQ(view, QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()));
    }

    // On a screen as large as the form there is nothing to scroll.
    main->resize(1280, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace vq
