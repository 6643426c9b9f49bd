#include "params/ui/ParamForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QValidator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <utility>

#include "params/EditCommits.h"
#include "params/FormDisplay.h"
#include "params/FormKeys.h"
#include "params/ParaMask.h"
#include "params/ui/RgbColour.h"
#include "platform/qt/TabShown.h"

namespace vq {
namespace {

// A block: the controller's mnemonic on its family colour. A click toggles its mask bit.
class BlockLabel final : public QLabel {
public:
    BlockLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
        setAlignment(Qt::AlignCenter);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
    }
    std::function<void()> clicked;

protected:
    // A double-click comes as a click, then the double-click with its own release: only the click
    // toggles, or the second toggle would undo the first.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QLabel::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton) doubleClicked_ = true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton) return;
        if (std::exchange(doubleClicked_, false)) return;
        if (rect().contains(event->position().toPoint()) && clicked) clicked();
    }

private:
    bool doubleClicked_ = false;
};

// The change mark: a red frame over its block that lets clicks through to it.
class ChangeMark final : public QWidget {
public:
    explicit ChangeMark(QWidget* block) : QWidget(block) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(block->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(Qt::red, 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// A list that takes no typing, its whole face (item and arrow) drawn flat in its base colour, as a
// text box's is: the style would shade it as a button, and a masked list would hardly look darker
// than a shown one. The frame keeps the style's look.
class ListBox final : public QComboBox {
public:
    // A wheel reaching a list would focus it (Qt's wheel focus) and choose an item.
    explicit ListBox(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    // The wheel chooses only in the list that has the focus, as a click or a key does there, so the
    // choice is committed when the list is left. Over any other list the wheel passes on to what
    // holds it: the pointer crossing the form changes nothing.
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus()) {
            QComboBox::wheelEvent(event);
        } else {
            event->ignore();
        }
    }
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        const int frame = style()->pixelMetric(QStyle::PM_ComboBoxFrameWidth, &opt, this);
        painter.fillRect(rect().adjusted(frame, frame, -frame, -frame), palette().color(QPalette::Base));
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
        painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

// MaxLength as the user meets it: typing and pasting stop at the length, while a text the program
// writes (a value with more digits than its box expects, a hand-edited file) is shown whole instead
// of being cut to a different number.
class TypedLength final : public QValidator {
public:
    TypedLength(int length, QObject* parent) : QValidator(parent), length_(length) {}
    State validate(QString& input, int&) const override {
        return input.size() <= length_ ? Acceptable : Invalid;
    }
    // Whether one more typed character fits; Qt's check lets any edit through once the text is
    // longer than the limit.
    [[nodiscard]] bool Fits(const QLineEdit& box) const {
        return box.text().size() - box.selectedText().size() < length_;
    }

private:
    int length_;
};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The arrays' names in the order of Ctl: a control's object name is its array's and its element.
constexpr const char* kCtlNames[] = {
    "block1_para", "ChangMark", "Text1", "Combo1", "Time_h",       "Time_m",       "Frame1",    "OnButton",
    "OffButton",   "PILC",      "PILCT", "Label1", "LaRampUnit_H", "LaRampUnit_L", "LaDlyUnit", "Shape1"};
static_assert(std::size(kCtlNames) == kCtlKinds);

std::size_t Kind(Ctl array) {
    return static_cast<std::size_t>(array);
}

}  // namespace

// Sizes of the form, from its font, so that every block and editor lines up in its column.
struct ParamForm::Metrics {
    explicit Metrics(const QWidget& w) {
        const QFontMetrics fm = w.fontMetrics();
        pitch = std::max(fm.height() + 9, 24);
        height = pitch - 4;
        int caption = 0;
        for (const FormBlock& b : TheFormLayout().blocks)
            caption = std::max(caption, fm.horizontalAdvance(Q(b.caption)));
        block = caption + 12;
        text = fm.horizontalAdvance(QStringLiteral("-1999.99")) + 12;
        maskText = fm.horizontalAdvance(QStringLiteral("DDDD")) + 12;
        timeBox = fm.horizontalAdvance(QStringLiteral("888")) + 8;
        unit = fm.horizontalAdvance(QStringLiteral("%")) + 6;
        radio = w.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                w.style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + 8;
        arrow = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 14;
        fontMetrics = fm;
    }

    [[nodiscard]] int ListWidth(const FormEditor& e) const {
        int widest = 0;
        for (const std::string& item : e.items)
            widest = std::max(widest, fontMetrics.horizontalAdvance(Q(item)));
        return std::max(text, widest + arrow);
    }
    [[nodiscard]] int RadioWidth(const std::string& caption) const {
        return radio + fontMetrics.horizontalAdvance(Q(caption));
    }
    [[nodiscard]] int PairWidth(const FormEditor& e) const {
        return RadioWidth(e.onCaption) + RadioWidth(e.offCaption) + 6;
    }
    [[nodiscard]] int TimeWidth() const { return 2 * (timeBox + unit) + 4; }

    [[nodiscard]] int TextWidth(int tab) const { return tab == kMaskFrame ? maskText : text; }

    // Room an editor takes right of its block, its unit included.
    [[nodiscard]] int EditorWidth(const FormEditor& e, int tab) const {
        switch (e.kind) {
            case EditorKind::Text:
                return TextWidth(tab) + (e.unit.empty() ? 0 : unit);
            case EditorKind::List:
                return ListWidth(e);
            case EditorKind::HoursMinutes:
                return TimeWidth();
            case EditorKind::Pair:
                return PairWidth(e);
            case EditorKind::EmptyFrame:
                return text;
            case EditorKind::None:
                return 0;
        }
        return 0;
    }

    int pitch = 24;
    int height = 20;
    int block = 48;
    int text = 60;
    int maskText = 44;  // the mask words take four hexadecimal digits
    int timeBox = 28;
    int unit = 12;
    int radio = 24;
    int arrow = 28;
    static constexpr int kGap = 4;
    static constexpr int kColumnGap = 14;
    static constexpr int kMargin = 8;
    QFontMetrics fontMetrics{QFont()};
};

ParamForm::ParamForm(Program& prog, Prompter& prompter, QWidget* parent)
    : KeptWindow(parent), prog_(prog), prompter_(prompter) {
    setObjectName(QStringLiteral("VQM00Form1"));
    setProperty("Tag", QString::fromStdString(FormTag()));
    Build();
    connect(this, &ParamForm::EntryLeft, this, [this](CtlRef ref) {
        switch (ref.array) {
            case Ctl::Text1:
                Text1Commit(prog_, prompter_, *this, ref.index);
                break;
            case Ctl::Time_h:
            case Ctl::Time_m:
                TimeHMCommit(prog_, prompter_, *this, ref);
                break;
            case Ctl::Combo1:
                Combo1Commit(prog_, *this, ref.index);
                break;
            default:
                break;
        }
    });
    connect(this, &ParamForm::OptionChosen, this, [this](CtlRef ref) { OnOffCommit(prog_, *this, ref); });
    connect(this, &ParamForm::BlockClicked, this,
            [this](int index) { ToggleBlockMask(prog_, prompter_, *this, index); });
}

ParamForm::~ParamForm() = default;

// The widths of the columns of one tab (or frame), from the widest editor standing in each.
struct ParamForm::Columns {
    Columns(const Metrics& m, int tab) {
        for (const FormBlock& b : TheFormLayout().blocks) {
            if (b.tab != tab) continue;
            if (static_cast<int>(editor.size()) < b.col) editor.resize(static_cast<std::size_t>(b.col), 0);
            rows = std::max(rows, b.row + 1);
            for (const FormEditor& e : b.editors) {
                if (!e.hidden) editor[b.col - 1] = std::max(editor[b.col - 1], m.EditorWidth(e, tab));
            }
        }
        int x = 0;
        for (int w : editor) {
            left.push_back(x);
            x += m.block + Metrics::kGap + w + Metrics::kColumnGap;
        }
        width = x - Metrics::kColumnGap;
        height = rows * m.pitch;
    }
    std::vector<int> editor;
    std::vector<int> left;
    int rows = 0;
    int width = 0;
    int height = 0;
};

void ParamForm::Build() {
    const FormLayout& layout = Layout();
    const Metrics m(*this);
    for (int kind = 0; kind < kCtlKinds; ++kind) {
        const Ctl array = static_cast<Ctl>(kind);
        controls_[Kind(array)].resize(static_cast<std::size_t>(Count(array)));
    }

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    // All fourteen captions in one row without scrolling, set close enough to leave the form a
    // width that fits the screen.
    tabs_->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 3px 4px; margin-right: 1px; border: 1px solid palette(mid);"
                       " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;"
                       " background: palette(button); }"
                       "QTabBar::tab:selected { background: palette(base); }"
                       "QTabBar::tab:!selected { margin-top: 2px; }"));
    for (int tab = 0; tab < kFormTabs; ++tab) {
        auto* page = new QWidget;
        if (tab == kCommunicationTab) {
            // The communication parameters stand in a frame of their own, which with MODBUS
            // tells why they cannot be changed.
            comFrame_ = new QGroupBox(page);
            comFrame_->setObjectName(QStringLiteral("ComFrame"));
            const Columns c(m, tab);
            const int top = m.fontMetrics.height() / 2 + Metrics::kMargin;
            comFrame_->setGeometry(Metrics::kMargin, Metrics::kMargin, c.width + 2 * Metrics::kMargin,
                                   c.height + top + Metrics::kMargin);
            BuildPage(m, tab, comFrame_, QPoint(Metrics::kMargin, top));
        } else {
            BuildPage(m, tab, page, QPoint(Metrics::kMargin, Metrics::kMargin));
        }
        tabs_->addTab(page, Q(layout.tabCaptions[static_cast<std::size_t>(tab)]));
    }
    // Room for the adjustment tab's caption too, so that the form keeps its size when it shows.
    tabs_->setMinimumWidth(tabs_->tabBar()->sizeHint().width() + 4);
    // A click on a caption takes the focus, so the entry left behind is committed and Qt does not
    // carry the focus onto an entry of the new page the user never chose.
    tabs_->tabBar()->setFocusPolicy(Qt::StrongFocus);
    Watch(tabs_->tabBar());

    maskFrame_ = new QGroupBox(QStringLiteral("Parameter mask"), this);
    maskFrame_->setObjectName(QStringLiteral("MaskFrame"));
    const Columns mc(m, kMaskFrame);
    const int maskTop = m.fontMetrics.height() + Metrics::kMargin;
    BuildPage(m, kMaskFrame, maskFrame_, QPoint(Metrics::kMargin, maskTop));
    maskFrame_->setFixedSize(mc.width + 2 * Metrics::kMargin, mc.height + maskTop + Metrics::kMargin);

    // The code text and the serial number, below the tabs; they only show what the record holds.
    auto* bottom = new QHBoxLayout;
    const char* captions[] = {"PILC", ""};
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(QString::fromLatin1(captions[i]), this);
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setFixedWidth(m.fontMetrics.horizontalAdvance(QString(i == 0 ? 24 : 12, QLatin1Char('X'))) + 12);
        Register(box, {Ctl::PILC, i});
        Watch(box);
        Register(l, {Ctl::PILCT, i});
        bottom->addWidget(l);
        bottom->addWidget(box);
        bottom->addSpacing(16);
    }
    bottom->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(tabs_);
    left->addLayout(bottom);
    auto* right = new QVBoxLayout;
    right->addWidget(maskFrame_);
    right->addStretch(1);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    top->addLayout(left);
    top->addLayout(right);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order as the TabIndex numbers them.
    std::vector<std::pair<int, QWidget*>> order;
    for (const auto& [w, ref] : refs_) {
        const int t = TabIndex(ref);
        if (t >= 0) order.emplace_back(t, const_cast<QWidget*>(w));
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1].second, order[i].second);
}

void ParamForm::BuildPage(const Metrics& m, int tab, QWidget* container, QPoint origin) {
    const Columns c(m, tab);
    for (const FormBlock& b : Layout().blocks) {
        if (b.tab != tab) continue;
        const QPoint at = origin + QPoint(c.left[static_cast<std::size_t>(b.col - 1)], b.row * m.pitch);
        AddBlock(m, b, container, at, c.editor[static_cast<std::size_t>(b.col - 1)]);
    }
    container->setMinimumSize(origin.x() + c.width + Metrics::kMargin,
                              origin.y() + c.height + Metrics::kMargin);
}

// Where a block's editors go: right of its label, in the room its column leaves them.
struct ParamForm::EditorSpot {
    QWidget* container = nullptr;
    int x = 0;
    int y = 0;
    int tab = 0;
    int columnWidth = 0;
};

void ParamForm::AddBlock(const Metrics& m, const FormBlock& b, QWidget* container, QPoint at,
                         int editorColumn) {
    QWidget* label = AddBlockLabel(m, b, container, at);
    if (b.hidden) label->hide();
    const EditorSpot spot{container, at.x() + m.block + Metrics::kGap, at.y(), b.tab, editorColumn};
    for (const FormEditor& e : b.editors) {
        const Parts parts = AddEditor(m, spot, e);
        if (b.hidden || e.hidden) {
            for (QWidget* w : parts) w->hide();
        }
    }
}

QWidget* ParamForm::AddBlockLabel(const Metrics& m, const FormBlock& b, QWidget* container, QPoint at) {
    auto* label = new BlockLabel(Q(b.caption), container);
    label->setGeometry(at.x(), at.y(), m.block, m.height);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, ToQColor(StartShade(b)));
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    const int index = b.index;
    label->clicked = [this, index] { emit BlockClicked(index); };
    Register(label, {Ctl::block1_para, index});
    auto* mark = new ChangeMark(label);
    mark->hide();
    Register(mark, {Ctl::ChangMark, index});
    return label;
}

ParamForm::Parts ParamForm::AddEditor(const Metrics& m, const EditorSpot& at, const FormEditor& e) {
    switch (e.kind) {
        case EditorKind::Text:
            return AddText(m, at, e);
        case EditorKind::List:
            return AddList(m, at, e);
        case EditorKind::HoursMinutes:
            return AddHoursMinutes(m, at, e);
        case EditorKind::Pair:
            return AddPair(m, at, e);
        case EditorKind::EmptyFrame:
            return AddEmptyFrame(m, at, e);
        case EditorKind::None:
            return {};
    }
    return {};
}

ParamForm::Parts ParamForm::AddText(const Metrics& m, const EditorSpot& at, const FormEditor& e) {
    const int width = m.TextWidth(at.tab);
    QLineEdit* box = NewLineEdit(at.container, e.maxLength, width, {Ctl::Text1, e.index});
    box->setGeometry(at.x, at.y, width, m.height);
    box->setToolTip(Q(e.tip));
    if (!e.unitLabel) return {box};
    return {box, NewUnitLabel(e.unit, *e.unitLabel, at.container,
                              QRect(at.x + width + 3, at.y, m.unit, m.height))};
}

ParamForm::Parts ParamForm::AddList(const Metrics& m, const EditorSpot& at, const FormEditor& e) {
    auto* list = new ListBox(at.container);
    for (const std::string& item : e.items) list->addItem(Q(item));
    list->setGeometry(at.x, at.y, std::min(at.columnWidth, m.ListWidth(e)), m.height);
    list->setToolTip(Q(e.tip));
    list->setMaxVisibleItems(20);
    Register(list, {Ctl::Combo1, e.index});
    Watch(list);
    connect(list, &QComboBox::activated, this, [this, i = e.index] { SetGiven({Ctl::Combo1, i}); });
    return {list};
}

// Hours and minutes at start; on the program tab its time unit switches the hints and units.
ParamForm::Parts ParamForm::AddHoursMinutes(const Metrics& m, const EditorSpot& at, const FormEditor& e) {
    QLineEdit* hours = NewLineEdit(at.container, 2, m.timeBox, {Ctl::Time_h, e.index});
    QLineEdit* minutes = NewLineEdit(at.container, 2, m.timeBox, {Ctl::Time_m, e.index});
    hours->setGeometry(at.x, at.y, m.timeBox, m.height);
    minutes->setGeometry(at.x + m.timeBox + m.unit + 4, at.y, m.timeBox, m.height);
    hours->setToolTip(QStringLiteral("0 - 99 h"));
    minutes->setToolTip(QStringLiteral("0 - 59 m"));
    QLabel* hUnit =
        NewUnitLabel("h", *e.unitLabel, at.container, QRect(at.x + m.timeBox + 2, at.y, m.unit, m.height));
    QLabel* mUnit = NewUnitLabel("m", *e.unitLabel2, at.container,
                                 QRect(minutes->geometry().right() + 3, at.y, m.unit, m.height));
    return {hours, minutes, hUnit, mUnit};
}

ParamForm::Parts ParamForm::AddPair(const Metrics& m, const EditorSpot& at, const FormEditor& e) {
    auto* frame = new QFrame(at.container);
    frame->setGeometry(at.x, at.y, m.PairWidth(e), m.height);
    auto* on = new QRadioButton(Q(e.onCaption), frame);
    auto* off = new QRadioButton(Q(e.offCaption), frame);
    on->setGeometry(2, 0, m.RadioWidth(e.onCaption), m.height);
    off->setGeometry(2 + m.RadioWidth(e.onCaption) + 2, 0, m.RadioWidth(e.offCaption), m.height);
    auto* group = new QButtonGroup(frame);
    group->addButton(on);
    group->addButton(off);
    Register(frame, {Ctl::Frame1, e.index});
    Register(on, {Ctl::OnButton, e.index});
    Register(off, {Ctl::OffButton, e.index});
    Watch(on);
    Watch(off);
    // A click, Space or an arrow key (which moves the selection) chooses a button, also the one
    // already selected; the focus arriving on it chooses nothing.
    connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
        const CtlRef ref = *RefOf(b);
        SetGiven(ref);
        emit OptionChosen(ref);
        // The commit may show the record again, which clears the marks: the pair stays chosen.
        SetGiven(ref);
    });
    for (QRadioButton* b : {on, off})
        connect(b, &QRadioButton::toggled, this, [this, i = e.index] { KeepPairTabStop(i); });
    return {frame, on, off};
}

ParamForm::Parts ParamForm::AddEmptyFrame(const Metrics& m, const EditorSpot& at, const FormEditor& e) {
    auto* shape = new QFrame(at.container);
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    shape->setGeometry(at.x, at.y, m.text, m.height);
    Register(shape, {Ctl::Shape1, e.index});
    return {shape};
}

QLineEdit* ParamForm::NewLineEdit(QWidget* parent, int maxLength, int width, CtlRef ref) {
    auto* box = new QLineEdit(parent);
    // A text dropped in would pass by the key filter, and no commit would follow: typing and
    // pasting are the ways in.
    box->setAcceptDrops(false);
    box->setValidator(new TypedLength(maxLength, box));
    box->setFixedWidth(width);
    box->setAlignment(Qt::AlignRight);
    Register(box, ref);
    Watch(box);
    // Typed, pasted, undone: only the user's edits, never a text the program puts there.
    connect(box, &QLineEdit::textEdited, this, [this, ref] { SetGiven(ref); });
    return box;
}

QLabel* ParamForm::NewUnitLabel(const std::string& caption, CtlRef ref, QWidget* parent, QRect at) {
    auto* l = new QLabel(Q(caption), parent);
    l->setGeometry(at);
    Register(l, ref);
    return l;
}

void ParamForm::Register(QWidget* w, CtlRef ref) {
    w->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kCtlNames[Kind(ref.array)])).arg(ref.index));
    controls_[Kind(ref.array)][static_cast<std::size_t>(ref.index)] = w;
    refs_[w] = ref;
}

void ParamForm::Watch(QWidget* w) {
    w->installEventFilter(this);
}

void ParamForm::Form_Load() {
    ShowAdjTab(false);
    auto* com = qobject_cast<QComboBox*>(Widget({Ctl::Combo1, kComList}));
    for (const char* item : {"0:Odd", "1:Even", "2:NO"}) com->addItem(QString::fromLatin1(item));
    setWindowTitle(Q(ParaFormCaption(prog_.settings.ModbusMode, prog_.stations.CurSTNO)));
    SetCaption({Ctl::PILCT, 1}, "Serial No.");
    for (int i = 0; i < Count(Ctl::Combo1); ++i) SetListIndex(i, 0);
    if (prog_.settings.ModbusMode) comFrame_->setToolTip(QString::fromLatin1(kModbusComFrameTip));
    tabs_->setCurrentIndex(kTrendTab);
}

void ParamForm::Form_Activate() {
    // The refill runs without processing events, so no input can reach the form meanwhile. Qt would
    // move the focus out of a disabled form (committing the entry and losing the caret), so the
    // form is not disabled; focus events are not taken for commits while it runs.
    refilling_ = true;
    Form1ParaDisplay(prog_, *this);
    ParaMaskDisplay(prog_, *this);
    // A T07 controller: these four blocks take fixed shades at every activation, whatever the mask.
    if (prog_.Cur().Model.Str().starts_with("T07")) {
        for (int block : {kRem0Block, kRemsBlock, kRtfBlock}) LabelMaskColorSet(*this, block, true);
        LabelMaskColorSet(*this, kAmpsBlock, false);
    }
    refilling_ = false;
}

void ParamForm::ShowAdjTab(bool shown) {
    platform::SetTabShown(*tabs_, kAdjTab, shown);
    prog_.settings.AdjMode = shown;
}

bool ParamForm::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == tabs_->tabBar() && event->type() == QEvent::KeyPress) {
        if (!forwarding_) FormKeyDown(static_cast<QKeyEvent*>(event));
        return KeptWindow::eventFilter(watched, event);
    }
    const std::optional<CtlRef> ref = RefOf(w);
    if (!ref) return KeptWindow::eventFilter(watched, event);
    const auto reasonCounts = [](const QEvent* e) {
        // A window taking the activation (a message box) or a popup opening is no move of the
        // user's between entries.
        const Qt::FocusReason r = static_cast<const QFocusEvent*>(e)->reason();
        return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
    };
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!forwarding_) FormKeyDown(key);
            if (ref->array == Ctl::Text1 || ref->array == Ctl::Time_h || ref->array == Ctl::Time_m) {
                return KeyPress(static_cast<QLineEdit*>(w), *ref, key);
            }
            break;
        }
        case QEvent::FocusOut:
            if (ref->array == Ctl::Text1 || ref->array == Ctl::Time_h || ref->array == Ctl::Time_m ||
                ref->array == Ctl::Combo1) {
                if (reasonCounts(event)) LeaveEntry(*ref);
            }
            // Qt gives the Tab stop to the button that had the focus, selected or not.
            if (ref->array == Ctl::OnButton || ref->array == Ctl::OffButton) KeepPairTabStop(ref->index);
            break;
        default:
            break;
    }
    return KeptWindow::eventFilter(watched, event);
}

void ParamForm::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        NextTabControl(*this, prog_.settings.AdjMode, tabs_->currentIndex());
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (AdjChordOf(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier)) {
        case AdjChord::Show:
            ShowAdjTab(true);
            break;
        case AdjChord::Hide:
            ShowAdjTab(false);
            break;
        case AdjChord::None:
            break;
    }
}

bool ParamForm::KeyPress(QLineEdit* box, CtlRef ref, QKeyEvent* event) {
    if (forwarding_) return false;
    const QString text = event->text();
    // Keys that type no character (arrows, Delete, Tab) are the box's own editing and moving, and so
    // are its Ctrl shortcuts (select all, copy, paste, undo): a pasted text that is no number is
    // refused when the entry is left, as a typed one would be.
    if (text.isEmpty() || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Tab ||
        event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    const char16_t typed = text.at(0).unicode();
    const char16_t passed = ParaKeyFilter(prog_.Cur(), Tag(ref), typed);
    if (passed == 0) return true;
    const auto* length = dynamic_cast<const TypedLength*>(box->validator());
    if (passed != kBackSpace && length && !length->Fits(*box)) return true;
    if (passed == typed) return false;
    // The box types the changed character as if it had been pressed.
    QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), QString(QChar(passed)));
    forwarding_ = true;
    QCoreApplication::sendEvent(box, &changed);
    forwarding_ = false;
    return true;
}

void ParamForm::LeaveEntry(CtlRef ref) {
    // A message box of the commit takes the focus away again; the entry is committed once.
    if (refilling_ || committing_ == ref) return;
    const std::optional<CtlRef> outer = committing_;
    committing_ = ref;
    emit EntryLeft(ref);
    committing_ = outer;
}

std::optional<CtlRef> ParamForm::RefOf(const QWidget* w) const {
    const auto it = refs_.find(w);
    if (it == refs_.end()) return std::nullopt;
    return it->second;
}

QWidget* ParamForm::Widget(CtlRef ref) const {
    const std::vector<QWidget*>& elements = controls_[Kind(ref.array)];
    return ref.index >= 0 && ref.index < static_cast<int>(elements.size())
               ? elements[static_cast<std::size_t>(ref.index)]
               : nullptr;
}

bool ParamForm::Visible(CtlRef ref) const {
    const QWidget* w = Widget(ref);
    // The control's own flag: off only when it was hidden in its own right, whatever its tab.
    return w && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void ParamForm::SetVisible(CtlRef ref, bool visible) {
    if (QWidget* w = Widget(ref)) w->setVisible(visible);
}

bool ParamForm::Enabled(CtlRef ref) const {
    const QWidget* w = Widget(ref);
    return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

void ParamForm::SetEnabled(CtlRef ref, bool enabled) {
    if (QWidget* w = Widget(ref)) w->setEnabled(enabled);
}

std::string ParamForm::Text(CtlRef ref) const {
    if (const auto* box = qobject_cast<const QLineEdit*>(Widget(ref))) return box->text().toStdString();
    return {};
}

void ParamForm::SetText(CtlRef ref, const std::string& text) {
    auto* box = qobject_cast<QLineEdit*>(Widget(ref));
    if (!box) return;
    // Cells a controller never filled reach a text field as NULs, which a box would show as nothing
    // at best: blanks keep the characters after them where they stand.
    QString t = Q(text);
    t.replace(QChar(u'\0'), QChar(u' '));
    if (box->text() != t) box->setText(t);
}

std::string ParamForm::Caption(CtlRef ref) const {
    const QWidget* w = Widget(ref);
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text().toStdString();
    if (const auto* b = qobject_cast<const QRadioButton*>(w)) return b->text().toStdString();
    return {};
}

void ParamForm::SetCaption(CtlRef ref, const std::string& caption) {
    QWidget* w = Widget(ref);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(Q(caption));
    if (auto* b = qobject_cast<QRadioButton*>(w)) b->setText(Q(caption));
}

std::string ParamForm::ToolTip(CtlRef ref) const {
    const QWidget* w = Widget(ref);
    return w ? w->toolTip().toStdString() : std::string();
}

void ParamForm::SetToolTip(CtlRef ref, const std::string& tip) {
    if (QWidget* w = Widget(ref)) w->setToolTip(Q(tip));
}

Rgb ParamForm::BackColor(CtlRef ref) const {
    const QWidget* w = Widget(ref);
    if (!w) return {};
    const bool label = ref.array == Ctl::block1_para || qobject_cast<const QLabel*>(w) != nullptr;
    return ToRgb(w->palette().color(label ? QPalette::Window : QPalette::Base));
}

void ParamForm::SetBackColor(CtlRef ref, Rgb colour) {
    QWidget* w = Widget(ref);
    if (!w) return;
    if (BackColor(ref) == colour) return;
    QPalette pal = w->palette();
    if (ref.array == Ctl::block1_para || qobject_cast<QLabel*>(w)) {
        pal.setColor(QPalette::Window, ToQColor(colour));
    } else {
        pal.setColor(QPalette::Base, ToQColor(colour));
        // A list's arrow button takes the colour too, so the whole list turns grey.
        if (qobject_cast<QComboBox*>(w)) pal.setColor(QPalette::Button, ToQColor(colour));
    }
    w->setPalette(pal);
}

int ParamForm::ListIndex(int i) const {
    const QComboBox* list = qobject_cast<const QComboBox*>(Widget({Ctl::Combo1, i}));
    return list ? list->currentIndex() : -1;
}

void ParamForm::SetListIndex(int i, int index) {
    if (auto* list = qobject_cast<QComboBox*>(Widget({Ctl::Combo1, i}))) list->setCurrentIndex(index);
}

int ParamForm::ListCount(int i) const {
    const QComboBox* list = qobject_cast<const QComboBox*>(Widget({Ctl::Combo1, i}));
    return list ? list->count() : 0;
}

bool ParamForm::Value(CtlRef button) const {
    const auto* b = qobject_cast<const QRadioButton*>(Widget(button));
    return b && b->isChecked();
}

void ParamForm::SetValue(CtlRef button, bool selected) {
    auto* b = qobject_cast<QRadioButton*>(Widget(button));
    if (!b) return;
    if (selected) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; a pair may have none selected.
    QButtonGroup* group = b->group();
    group->setExclusive(false);
    b->setChecked(false);
    group->setExclusive(true);
}

std::optional<CtlRef> ParamForm::ActiveControl() const {
    return RefOf(focusWidget());
}

void ParamForm::SetFocus(CtlRef ref) {
    QWidget* w = Widget(ref);
    if (!w) return;
    // Qt gives no focus to a control on a page that is not shown: the page of the entry is shown,
    // so the user also sees where the typing goes.
    const int tab = Layout().TabOf(ref);
    if (tab >= 0 && tab < kFormTabs && tabs_->currentIndex() != tab) {
        // Off the page first (committing the entry left), or Qt would carry the focus onto an
        // entry of the new page on its way to the target, and commit that one too.
        QWidget* page = tabs_->currentWidget();
        if (page && page->isAncestorOf(focusWidget())) tabs_->tabBar()->setFocus(Qt::OtherFocusReason);
        tabs_->setCurrentIndex(tab);
    }
    w->setFocus(Qt::OtherFocusReason);
}

void ParamForm::KeepPairTabStop(int pair) {
    QWidget* on = Widget({Ctl::OnButton, pair});
    QWidget* off = Widget({Ctl::OffButton, pair});
    const bool onSelected = Value({Ctl::OnButton, pair});
    const bool offSelected = Value({Ctl::OffButton, pair});
    // Tab and Shift+Tab stop on the selected button only, from where the arrow keys move the
    // selection; with none selected, on either.
    on->setFocusPolicy(onSelected || !offSelected ? Qt::StrongFocus : Qt::ClickFocus);
    off->setFocusPolicy(offSelected || !onSelected ? Qt::StrongFocus : Qt::ClickFocus);
}

bool ParamForm::IsActiveWindow() const {
    return isActive_ ? isActive_() : isActiveWindow();
}

void ParamForm::FocusForm() {
    if (QWidget* w = focusWidget()) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace vq
