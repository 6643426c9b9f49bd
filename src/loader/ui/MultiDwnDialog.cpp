/*
 * Builds and runs the modal multi-download dialog: tabbed pages of slots, each an address box, a
 * tick box and a lamp, above a legend, a status text, a progress bar and two buttons. A logic_
 * member does the work and addresses the dialog back through its setters (ticks, lamps, tab
 * pictures, captions, status, bar, cursor), while the dialog forwards clicks, address keys and
 * focus loss to it. Widget arrays are indexed by global slot number. The giveBack_ callback runs
 * at most once, on cancel or on destruction, whichever comes first.
 */
#include "loader/ui/MultiDwnDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "params/ui/RgbColour.h"
#include "platform/qt/InSight.h"
#include "platform/qt/ScreenRoom.h"

namespace vq {
namespace {

constexpr int kRowsPerColumn = 10;
// Each group is one column of ten slots and takes four grid columns: address, tick box, lamp and a
// gap.
constexpr int kGroups = kMultiSlotsPerTab / kRowsPerColumn;
constexpr int kAddressWidth = 84;  // "Station No." heads the address box
constexpr int kCheckWidth = 70;
constexpr int kLampWidth = 22;
constexpr int kGroupGap = 26;
constexpr int kLampSize = 14;
// The code handed to FilterAddressKey for Backspace, the ASCII backspace character.
constexpr int kKeyBackSpace = 8;

// A slot's lamp: a round shape filled with the colour of its last write.
class LampShape final : public QWidget {
public:
    explicit LampShape(Rgb colour, QWidget* parent = nullptr) : QWidget(parent), colour_(colour) {
        // A fixed size keeps the grid column of kLampWidth from stretching or squeezing the disc.
        setFixedSize(kLampSize, kLampSize);
    }
    [[nodiscard]] Rgb Colour() const { return colour_; }
    void SetColour(Rgb colour) {
        // Repaints only when the colour really changes.
        if (colour == colour_) return;
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(96, 96, 96), 1));
        p.setBrush(ToQColor(colour_));
        // The half-pixel inset keeps the 1-pixel outline wholly inside the widget instead of
        // clipped at its edges.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    Rgb colour_;
};

// The tab pictures: "ON", a green disc with a tick, while a slot of the tab is ticked; "OFF", an
// empty ring.
QIcon TabPicture(bool on) {
    constexpr int kSize = 14;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1.5, 1.5, kSize - 3, kSize - 3);
    if (on) {
        p.setPen(QPen(QColor(0, 110, 0), 1));
        p.setBrush(QColor(0, 170, 0));
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Points of the tick within the 14-pixel picture, drawn with round caps over the green
        // disc.
        const QPointF tick[] = {{4.0, 7.2}, {6.1, 9.4}, {10.0, 4.8}};
        p.drawPolyline(tick, 3);
    } else {
        p.setPen(QPen(QColor(150, 150, 150), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc);
    }
    return QIcon(pm);
}

// The columns of one tab page and of the header above it, so that the headers stand over their
// controls.
void SetColumns(QGridLayout* grid) {
    // Both the header and every page call this, so equal margins and minimum widths make the
    // headers line up with the slot columns.
    grid->setContentsMargins(14, 4, 14, 4);
    grid->setHorizontalSpacing(6);
    for (int g = 0; g < kGroups; ++g) {
        grid->setColumnMinimumWidth(4 * g, kAddressWidth);
        grid->setColumnMinimumWidth(4 * g + 1, kCheckWidth);
        grid->setColumnMinimumWidth(4 * g + 2, kLampWidth);
        // No gap column follows the last group.
        if (g + 1 < kGroups) grid->setColumnMinimumWidth(4 * g + 3, kGroupGap);
    }
    // The stretch column after the last group takes any extra width, so the groups stay packed to
    // the left.
    grid->setColumnStretch(4 * kGroups, 1);
}

QString TabTitle(int tab) {
    // The title is 1-based and clamped to kMultiSlots. Were there 40 slots per tab and 100 in all,
    // tab 2 would read "81-100".
    const int first = tab * kMultiSlotsPerTab + 1;
    const int last = std::min(first + kMultiSlotsPerTab - 1, kMultiSlots);
    return QStringLiteral("%1-%2").arg(first).arg(last);
}

}  // namespace

MultiDwnDialog::MultiDwnDialog(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form,
                               std::function<void()> giveBack, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      logic_(prog, prompter, clock, form, *this),
      giveBack_(std::move(giveBack)) {
    setObjectName(QStringLiteral("frmMultiDwn2"));
    setWindowTitle(QStringLiteral("Multi Down Load"));
    setModal(true);

    tabBar_ = new QTabBar(this);
    tabBar_->setObjectName(QStringLiteral("SSTab1"));
    tabBar_->setExpanding(false);
    tabBar_->setDrawBase(false);
    tabBar_->setIconSize(QSize(14, 14));
    pages_ = new QStackedWidget;
    // Tabs and pages are added in the same order, so a tab index is also its page index; every tab
    // starts with the "OFF" picture.
    for (int t = 0; t < kMultiTabs; ++t) {
        tabBar_->addTab(TabPicture(false), TabTitle(t));
        pages_->addWidget(BuildPage(t));
    }
    // Changing the tab, by click or by ShowTab, switches the page shown.
    connect(tabBar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 8, 0, 8);
    panelLayout->setSpacing(2);
    panelLayout->addWidget(BuildHeader());
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    panelLayout->addWidget(rule);
    panelLayout->addWidget(pages_);

    // The slots scroll where the screen is smaller than the dialog; the run's status, bar and
    // buttons stay in sight below them.
    auto* slotsPart = new QWidget;
    auto* slotsLayout = new QVBoxLayout(slotsPart);
    slotsLayout->setContentsMargins(0, 0, 0, 0);
    slotsLayout->setSpacing(0);
    slotsLayout->addWidget(tabBar_);
    slotsLayout->addWidget(panel);
    // Every tab caption stays on the bar: the slots keep their own size while they scroll.
    slotsLayout->setSizeConstraint(QLayout::SetFixedSize);
    // FitTo later limits this area's size to what the screen leaves room for.
    slots_ = new platform::FitScrollArea(slotsPart);
    slots_->setObjectName(QStringLiteral("slotsArea"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);
    layout->addWidget(slots_);
    layout->addSpacing(10);
    layout->addWidget(BuildFooter());
    // The dialog keeps its layout's size hint; FitTo changes that hint through the scroll area's
    // limit.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    // Each timeout moves the bar by a step that logic_ computes (Timer2_Timer).
    connect(timer2_, &QTimer::timeout, this, &MultiDwnDialog::Timer2_Timer);

    // It shows the run's progress, and the main window waits under it: neither may be minimised.
    platform::KeepInSight(*this, parent);

    // Open comes last, once every control it may set exists.
    logic_.Open();
}

MultiDwnDialog::~MultiDwnDialog() {
    // Restores the cursor if a run left it overridden, so the application does not keep the wait
    // cursor.
    SetBusyCursor(false);
    // Does nothing if Cancel already gave the main window back.
    GiveBack();
}

QWidget* MultiDwnDialog::BuildPage(int tab) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    SetColumns(grid);
    grid->setVerticalSpacing(4);
    const int first = tab * kMultiSlotsPerTab;
    const int last = std::min(first + kMultiSlotsPerTab, kMultiSlots);
    for (int i = first; i < last; ++i) {
        // Example: on the first tab, slot 23 lands in row 3, grid column 8, the third group.
        const int row = (i - first) % kRowsPerColumn;
        const int col = 4 * ((i - first) / kRowsPerColumn);
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setFixedWidth(52);
        box->setAlignment(Qt::AlignRight);
        // Key presses and focus loss of the address box reach eventFilter first, where logic_
        // decides on them.
        box->installEventFilter(this);
        auto* check = new QCheckBox(QStringLiteral("Check"));
        check->setObjectName(QStringLiteral("Check1_%1").arg(i));
        // clicked comes only from the user, so SetTicked does not call CountTicks again.
        connect(check, &QCheckBox::clicked, this, [this, i] { logic_.CountTicks(i); });
        auto* shape = new LampShape(lamp::kNone);
        shape->setObjectName(QStringLiteral("Shape1_%1").arg(i));
        grid->addWidget(box, row, col, Qt::AlignCenter);
        grid->addWidget(check, row, col + 1, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(shape, row, col + 2, Qt::AlignCenter);
        // The arrays hold every slot of all tabs, indexed by the global slot number.
        text1_[static_cast<std::size_t>(i)] = box;
        check1_[static_cast<std::size_t>(i)] = check;
        shape1_[static_cast<std::size_t>(i)] = shape;
    }
    // The last tab's short column keeps the rows of the others.
    for (int row = 0; row < kRowsPerColumn; ++row) grid->setRowMinimumHeight(row, 24);
    grid->setRowStretch(kRowsPerColumn, 1);
    return page;
}

QWidget* MultiDwnDialog::BuildHeader() {
    auto* header = new QWidget;
    auto* grid = new QGridLayout(header);
    SetColumns(grid);
    QFont bold = header->font();
    bold.setBold(true);
    for (int g = 0; g < kGroups; ++g) {
        auto* station = new QLabel(QStringLiteral("Station No."));
        station->setObjectName(QStringLiteral("Label2_%1").arg(g));
        auto* com = new QLabel(QStringLiteral("Com."));
        com->setObjectName(QStringLiteral("Label2_%1").arg(g + 4));
        for (QLabel* l : {station, com}) l->setFont(bold);
        grid->addWidget(station, 0, 4 * g, Qt::AlignCenter);
        // "Com." spans the tick-box and lamp columns of its group.
        grid->addWidget(com, 0, 4 * g + 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    }
    return header;
}

QWidget* MultiDwnDialog::BuildFooter() {
    auto* footer = new QWidget;

    auto* legend = new QHBoxLayout;
    legend->setSpacing(6);
    const struct {
        Rgb colour;
        const char* text;
    } keys[] = {{lamp::kOk, "OK"}, {lamp::kNg, "NG"}};
    // The legend shows the two lamp colours a write can leave, with their meanings.
    for (int n = 0; n < 2; ++n) {
        auto* shape = new LampShape(keys[n].colour);
        shape->setObjectName(QStringLiteral("Shape3_%1").arg(n));
        auto* text = new QLabel(QString::fromLatin1(keys[n].text));
        text->setObjectName(QStringLiteral("Label3_%1").arg(n));
        legend->addWidget(shape);
        legend->addWidget(text);
        legend->addSpacing(14);
    }
    legend->addStretch(1);
    // Label5 and LabelDL are replaced together by SetCountCaption.
    label5_ = new QLabel(QString::fromLatin1(kMultiSelectedTitle));
    label5_->setObjectName(QStringLiteral("Label5"));
    labelDL_ = new QLabel(QStringLiteral("0"));
    labelDL_->setObjectName(QStringLiteral("LabelDL"));
    labelDL_->setMinimumWidth(28);
    QFont bold = labelDL_->font();
    bold.setBold(true);
    labelDL_->setFont(bold);
    legend->addWidget(label5_);
    legend->addWidget(labelDL_);

    label1_ = new QLabel;
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setFrameShape(QFrame::StyledPanel);
    label1_->setFrameShadow(QFrame::Sunken);
    label1_->setMargin(6);
    label1_->setWordWrap(true);

    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar's scale; RaiseBar and Timer2_Timer keep its value inside it.
    bar_->setRange(0, kMultiBarMax);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    command1_ = new QPushButton(QStringLiteral("Down Load"));
    command1_->setObjectName(QStringLiteral("Command1"));
    command3_ = new QPushButton(QStringLiteral("Cancel"));
    command3_->setObjectName(QStringLiteral("Command3"));
    for (QPushButton* b : {command1_, command3_}) {
        // Enter in an address box must not start a run.
        b->setAutoDefault(false);
        b->setMinimumWidth(104);
    }
    // The run itself is left to logic_; the dialog only reflects it through its setters.
    connect(command1_, &QPushButton::clicked, this, [this] { logic_.DownLoad(); });
    connect(command3_, &QPushButton::clicked, this, &MultiDwnDialog::Command3_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(command1_);
    buttons->addSpacing(8);
    buttons->addWidget(command3_);

    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(legend);
    layout->addWidget(label1_);
    layout->addWidget(bar_);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    return footer;
}

bool MultiDwnDialog::Ticked(int slot) const {
    return Check1(slot)->isChecked();
}

void MultiDwnDialog::SetTicked(int slot, bool ticked) {
    Check1(slot)->setChecked(ticked);
}

void MultiDwnDialog::SetTicksEnabled(bool enabled) {
    // Disables or enables the tick boxes of all tabs, not only the one shown.
    for (QCheckBox* c : check1_) c->setEnabled(enabled);
}

void MultiDwnDialog::SetAddressText(int slot, const std::string& text) {
    Text1(slot)->setText(QString::fromStdString(text));
}

Rgb MultiDwnDialog::Lamp(int slot) const {
    // The cast holds because BuildPage stores only LampShape widgets in shape1_.
    return static_cast<const LampShape*>(Shape1(slot))->Colour();
}

void MultiDwnDialog::SetLamp(int slot, Rgb colour) {
    static_cast<LampShape*>(Shape1(slot))->SetColour(colour);
}

void MultiDwnDialog::SetTabPicture(int tab, bool on) {
    // tabOn_ remembers the picture shown, so an unchanged state does not rebuild the icon.
    if (tabOn_[static_cast<std::size_t>(tab)] == on) return;
    tabOn_[static_cast<std::size_t>(tab)] = on;
    tabBar_->setTabIcon(tab, TabPicture(on));
}

bool MultiDwnDialog::TabPictureOn(int tab) const {
    return tabOn_[static_cast<std::size_t>(tab)];
}

void MultiDwnDialog::ShowTab(int tab) {
    // currentChanged then brings the matching page forward through the connection made in the
    // constructor.
    tabBar_->setCurrentIndex(tab);
}

void MultiDwnDialog::SetCountCaption(const std::string& title, const std::string& value) {
    label5_->setText(QString::fromStdString(title));
    labelDL_->setText(QString::fromStdString(value));
}

void MultiDwnDialog::SetStatus(const std::string& text) {
    label1_->setText(QString::fromStdString(text));
}

void MultiDwnDialog::SetDownLoadEnabled(bool enabled) {
    command1_->setEnabled(enabled);
}

void MultiDwnDialog::StartBar(double step) {
    // The step is kept for Timer2_Timer, which passes it to logic_ on each tick of kTimerMs.
    timer2Tag_ = step;
    timer2_->start(kTimerMs);
}

void MultiDwnDialog::RaiseBar(double position) {
    // The bar only ever moves forward; a position past the maximum is held at the maximum.
    if (position <= barPosition_) return;
    barPosition_ = std::min(position, static_cast<double>(bar_->maximum()));
    bar_->setValue(static_cast<int>(std::lround(barPosition_)));
}

void MultiDwnDialog::StopBar() {
    timer2_->stop();
}

void MultiDwnDialog::ResetBar() {
    // Does not stop the timer; StopBar does that.
    barPosition_ = 0;
    bar_->setValue(0);
}

void MultiDwnDialog::SetBusyCursor(bool busy) {
    // QApplication stacks override cursors, so the flag makes each set match exactly one restore.
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void MultiDwnDialog::Timer2_Timer() {
    // The unrounded position stays in barPosition_, so small fractional steps add up across ticks
    // instead of being lost to rounding.
    barPosition_ = logic_.AdvanceBar(barPosition_, bar_->maximum(), timer2Tag_);
    bar_->setValue(static_cast<int>(std::lround(barPosition_)));
}

void MultiDwnDialog::Command3_Click() {
    // Cancel answers false when the dialog must stay open, during a run for instance.
    if (!logic_.Cancel()) return;
    done(QDialog::Rejected);
    // The dialog is closed before the main window is handed back.
    GiveBack();
}

void MultiDwnDialog::reject() {
    // The close box and Escape come here too: idle they close and give the main window back; during
    // a run they ask the run to stop, which goes on addressing this dialog until it ends.
    Command3_Click();
}

void MultiDwnDialog::FitTo(QSize room) {
    // The limit is lifted first so that sizeHint measures the slots at their full size.
    slots_->SetLimit(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    layout()->activate();
    // Example: a hint of 900 high with slots of 700 leaves 200 for the rest; with 800 of room the
    // slots are limited to 600 and scroll.
    const QSize besideSlots = sizeHint() - slots_->sizeHint();
    slots_->SetLimit(room - besideSlots);
    layout()->activate();
}

void MultiDwnDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Before the window system maps it: its size and place are those it first shows with.
    FitTo(platform::RoomOnScreen(*this));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window frame is added so that the whole framed window, not only its inside, is
        // centred on the primary screen's free area.
        QRect r(QPoint(), size() + platform::FrameAround(*this));
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void MultiDwnDialog::GiveBack() {
    if (!giveBack_) return;
    // The callback is moved out and cleared before it runs, so a call made meanwhile, or the
    // destructor later, does nothing.
    const std::function<void()> f = std::move(giveBack_);
    giveBack_ = nullptr;
    f();
}

int MultiDwnDialog::SlotOf(const QObject* box) const {
    // Linear search over all slots; -1 for any object that is not an address box.
    for (int i = 0; i < kMultiSlots; ++i) {
        if (text1_[static_cast<std::size_t>(i)] == box) return i;
    }
    return -1;
}

bool MultiDwnDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Other events, and events of objects that are not address boxes, go on to the base class
    // unchanged.
    if (type != QEvent::KeyPress && type != QEvent::FocusOut) return QDialog::eventFilter(watched, event);
    const int slot = SlotOf(watched);
    if (slot < 0) return QDialog::eventFilter(watched, event);

    if (type == QEvent::FocusOut) {
        // Focus that goes to a message box or a menu has not left the box in the dialog.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a real move of the focus commits the address; a message box or popup opened over
        // the dialog does not.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            logic_.CommitAddress(slot, Text1(slot)->text().toStdString());
        // Returning false lets the box still handle its own focus loss.
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Moving the focus and the cursor are no typing; Delete edits, so it is dropped during a run.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
    // Returning true drops the key, which happens while DwnFlag is set.
    if (key->key() == Qt::Key_Delete) return logic_.DwnFlag();
    int code = 0;
    if (key->key() == Qt::Key_Backspace) {
        code = kKeyBackSpace;
    } else if (!key->text().isEmpty()) {
        // Only the first character of a key's text is judged.
        code = key->text().at(0).unicode();
    } else {
        return false;
    }
    // A result of 0 from FilterAddressKey drops the key, any other result lets the box take it.
    return logic_.FilterAddressKey(code) == 0;
}

}  // namespace vq
