/*
 * A borderless popup that lists web and shop results for a word. Load resets the texts, places the
 * popup and may start a fade-in; then either InitWithoutData shows a loading panel and sends a
 * query, or InitWithData takes a finished answer. Both ways end in DisplayResults, which writes
 * the texts into labels created once in the constructor and stores each link as a property of its
 * label. An event filter turns clicks on those labels into browser calls. Having no caption bar,
 * the popup also handles its own dragging, border and close button.
 */
#include "web/frmwordinfo.h"

#include "app/misc.h"
#include "platform/twips.h"
#include "session/sessioncontext.h"
#include "widgets/icons.h"
#include "web/updatecheck.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// The notes beside the colours give the same values with blue first: C0FFFF there is red FF, green
// FF, blue C0 here, and E35400 is red 00, green 54, blue E3.
const QColor kBackground(0xFF, 0xFF, 0xC0);  // &H00C0FFFF&
const QColor kTitleBar(0x00, 0x54, 0xE3);    // &H00E35400&
const QColor kCloseBox(0x00, 0x80, 0x00);    // &H00008000&
// Dynamic property that ties a result label to its address; DisplayResults writes it and
// openResult reads it.
const char kLinkProperty[] = "vqxLink";
const QString kIconKey = QStringLiteral("news-empty");

QString titleText(const QString& word) {
    return QStringLiteral("Informationen über \"") + word + QLatin1Char('"');
}

// Tool tips take markup when they look like it; these come from the service's answer.
QString plainToolTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// Keeps the visible text and the name for screen readers the same; labels whose text changes
// should go through here.
void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
}

QLabel* plainLabel(const QString& text, const QRect& place, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    setLabelText(label, text);
    return label;
}

QFont underlined(QFont font) {
    font.setUnderline(true);
    return font;
}

// An hourglass, the loading panel's picture.
QPixmap hourglass(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(90, 60, 20), 2));
    p.drawLine(QPointF(7, 3), QPointF(25, 3));
    p.drawLine(QPointF(7, 29), QPointF(25, 29));
    QPainterPath glass;
    glass.moveTo(9, 4);
    glass.lineTo(23, 4);
    glass.lineTo(17, 16);
    glass.lineTo(23, 28);
    glass.lineTo(9, 28);
    glass.lineTo(15, 16);
    glass.closeSubpath();
    p.setPen(QPen(QColor(60, 90, 150), 1.2));
    p.setBrush(QColor(225, 240, 255));
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 180, 60));
    p.drawPolygon(QPolygonF({QPointF(11, 6), QPointF(21, 6), QPointF(16, 14)}));
    p.drawPolygon(QPolygonF({QPointF(16, 21), QPointF(21, 27), QPointF(11, 27)}));
    return pixmap;
}

// A plain coloured area that paints its colour itself: a background filled from the palette
// is left out while the popup is drawn through its fade-in effect.
class ColourPanel : public QWidget {
public:
    ColourPanel(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

}  // namespace

frmWordInfo::frmWordInfo(SessionContext& session, const clsZorSearch::Endpoint& endpoint,
                         QWidget* parent)
    : MdiChild(session, parent), endpoint_(endpoint) {
    setWindowTitle(titleText(QStringLiteral("Wort")));
    setAccessibleName(windowTitle());
    setWindowIcon(VqxIcon(kIconKey));
    setFont(UiFont(9));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    // The size must be fixed before the parts are built, since resultLabel works out its width
    // from that of the popup.
    setFixedSize(twips::toPixels(QSize(4590, 6180)));
    buildTitle();
    buildResults();
    // Built last because later siblings lie on top of earlier ones.
    buildLoadingPanel();
    // Owned and named like the popup's other parts, so that tools looking through it find it.
    tmrFadeIn_.setParent(this);
    // The timer is a member with a parent. Members are destroyed before the QObject base deletes
    // its children, and the timer then leaves the list of children, so it is not deleted twice.
    tmrFadeIn_.setObjectName(QStringLiteral("tmrFadeIn"));
    tmrFadeIn_.setInterval(1);
    connect(&tmrFadeIn_, &QTimer::timeout, this, &frmWordInfo::tmrFadeIn_Timer);
}

// A popup deleted with its frame unloads here, while all of it still exists.
frmWordInfo::~frmWordInfo() {
    unload();
}

void frmWordInfo::buildTitle() {
    imgIcon_ = new QLabel(this);
    imgIcon_->setObjectName(QStringLiteral("imgIcon"));
    imgIcon_->setGeometry(twips::rect(20, 20, 240, 240));
    imgIcon_->setPixmap(VqxIcon(QStringLiteral("news-text")).pixmap(imgIcon_->size()));
    imgIcon_->setAccessibleName(QStringLiteral("Informationen"));

    picTitle_ = new ColourPanel(kTitleBar, this);
    picTitle_->setObjectName(QStringLiteral("picTitle"));
    picTitle_->setGeometry(twips::rect(300, 20, 3975, 255));
    QPalette bar = picTitle_->palette();
    bar.setColor(QPalette::Window, kTitleBar);
    bar.setColor(QPalette::WindowText, Qt::white);
    picTitle_->setPalette(bar);
    // Takes its text from the window title, which the constructor has set already. Two pixels stay
    // free on the left and right.
    lblTitle_ = plainLabel(windowTitle(), QRect(2, 0, picTitle_->width() - 4, picTitle_->height()),
                           picTitle_);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    picClose_ = new QPushButton(QStringLiteral("X"), this);
    picClose_->setObjectName(QStringLiteral("picClose"));
    picClose_->setGeometry(twips::rect(4300, 20, 255, 255));
    picClose_->setFont(UiFont(9.75, true));
    // A click on the close box or the Tab key does not move the keyboard focus to it.
    picClose_->setFocusPolicy(Qt::NoFocus);
    picClose_->setAccessibleName(QStringLiteral("X"));
    picClose_->setAccessibleDescription(QStringLiteral("Schließen"));
    picClose_->setToolTip(QStringLiteral("Schließen"));
    picClose_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                            " padding: 0; }")
                                 .arg(kCloseBox.name(), kBackground.name()));
    // outer() is evaluated at the click, not here, because the popup may be put into a sub-window
    // after its construction.
    connect(picClose_, &QPushButton::clicked, this, [this] { outer()->close(); });
}

// Makes an empty, hidden result row that reaches to 8 pixels before the right edge. With 15 twips
// to a pixel, left 360 is x = 24, and a popup 306 wide leaves 306 - 24 - 8 = 274. The event filter
// is what makes the row clickable.
QLabel* frmWordInfo::resultLabel(int left, int top) {
    const int x = twips::toPixels(left);
    QLabel* label =
        plainLabel(QString(), QRect(x, twips::toPixels(top), width() - x - 8, 16), this);
    label->setCursor(Qt::CrossCursor);
    label->installEventFilter(this);
    label->hide();
    return label;
}

void frmWordInfo::buildResults() {
    lblGoogle_ = plainLabel(QString(), twips::rect(120, 360, 4335, 255), this);
    lblGoogle_->setObjectName(QStringLiteral("lblGoogle"));
    lblGoogle_->setFont(underlined(font()));
    lblAmazon_ = plainLabel(QString(), twips::rect(120, 3240, 4335, 255), this);
    lblAmazon_->setObjectName(QStringLiteral("lblAmazon"));
    lblAmazon_->setFont(underlined(font()));
    // Both lists get exactly kShownResults labels, and DisplayResults indexes them up to that
    // number without a further check. Rows are 240 twips apart: row 2 lies at 720 + 480 = 1200 in
    // the upper list and 3600 + 480 = 4080 in the lower one.
    for (int i = 0; i < kShownResults; ++i) {
        lblGoogleResult_ << resultLabel(360, 720 + 240 * i);
        lblGoogleResult_.last()->setObjectName(QStringLiteral("lblGoogleResult(%1)").arg(i));
        lblAmazonResult_ << resultLabel(360, 3600 + 240 * i);
        lblAmazonResult_.last()->setObjectName(QStringLiteral("lblAmazonResult(%1)").arg(i));
    }
}

void frmWordInfo::buildLoadingPanel() {
    // Covers the headings and results below it.
    picLoading_ = new ColourPanel(kBackground, this);
    picLoading_->setObjectName(QStringLiteral("picLoading"));
    picLoading_->setGeometry(twips::rect(120, 360, 4335, 5775));
    picLoading_->setAccessibleName(QStringLiteral("Informationen anfordern..."));
    auto* picture = new QLabel(picLoading_);
    picture->setGeometry(twips::rect(480, 240, 480, 480));
    picture->setPixmap(hourglass(picture->width()));
    picture->setAccessibleName(QStringLiteral("Bitte warten"));
    QLabel* requesting = plainLabel(QStringLiteral("Informationen anfordern..."),
                                    twips::rect(1200, 360, 3000, 255), picLoading_);
    requesting->setFont(UiFont(9, true));
    // Leaves 8 pixels at each side, matching the x of 8 in the two notes below.
    const int noteWidth = picLoading_->width() - 16;
    QLabel* sources =
        plainLabel(QStringLiteral("Die Internetseiten liefert Google, die Artikel liefert Amazon."),
                   QRect(8, 150, noteWidth, 40), picLoading_);
    QLabel* service = plainLabel(QStringLiteral("Die Suche läuft über den Kestrano-Suchdienst."),
                                 QRect(8, 200, noteWidth, 40), picLoading_);
    for (QLabel* note : {sources, service}) {
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
    }
}

// Clears what an earlier use may have left, so the popup starts with zero counts and no visible
// rows.
void frmWordInfo::Load(bool fadeIn) {
    setLabelText(lblGoogle_, QStringLiteral("0 Internetseiten gefunden (Google):"));
    setLabelText(lblAmazon_, QStringLiteral("0 Artikel gefunden (Amazon):"));
    for (QLabel* label : lblGoogleResult_ + lblAmazonResult_) {
        setLabelText(label, QString());
        label->hide();
    }
    // The popup draws its own title bar and border; in the frame it sits where it was
    // designed, as the frame's windows do.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
        // Without caption and border the frame needs just the size of the popup itself.
        sub->resize(size());
        sub->move(twips::toPixels(QPoint(2115, 3375)));
        sub->show();
    }
    loadChild(kIconKey);
    if (fadeIn) {
        // Opacity is set to 0 before show(), or the popup would flash up opaque before the first
        // timer tick. From setGraphicsEffect on, the widget owns the effect.
        alpha_ = 0;
        fade_ = new QGraphicsOpacityEffect(this);
        fade_->setOpacity(0);
        setGraphicsEffect(fade_);
        tmrFadeIn_.start();
    }
    show();
}

// Each tick applies alpha_ and then raises it by 5: 0, 5, 10 up to 255, which makes 52 ticks. The
// end is tested with ==, so the start value and the step must hit 255 exactly.
void frmWordInfo::tmrFadeIn_Timer() {
    if (fade_) {
        fade_->setOpacity(alpha_ / 255.0);
    }
    if (alpha_ == 255) {
        tmrFadeIn_.stop();
        // Opaque now: the popup paints directly again.
        setGraphicsEffect(nullptr);
        // The effect was deleted when it was replaced by null, so the pointer to it is dropped
        // too.
        fade_ = nullptr;
        return;
    }
    alpha_ += 5;
}

void frmWordInfo::setTitleWord(const QString& word) {
    const QString title = titleText(word);
    setLabelText(lblTitle_, title);
    setWindowTitle(title);
    setAccessibleName(title);
    // Comes last, when the window title already holds the new word.
    session().taskbar.UpdateTaskbarTab(this, QString());
}

// Starts a lookup. The panel is raised so that it hides whatever the labels still show, and the
// title names the word at once, before an answer exists.
void frmWordInfo::InitWithoutData(const QString& Query) {
    picLoading_->show();
    picLoading_->raise();
    setTitleWord(Query);
    show();
    // Deleting the earlier search also cuts its connection, so a late answer to an old word cannot
    // overwrite the new one. On the first call the pointer is null and delete does nothing.
    delete search_.data();
    search_ = new clsZorSearch(endpoint_, this);
    search_->setObjectName(QStringLiteral("search"));
    // Connected before sendQuery, so that even a result reported right away is received.
    connect(search_.data(), &clsZorSearch::QueryDone, this, &frmWordInfo::onQueryDone);
    search_->sendQuery(Query);
}

void frmWordInfo::InitWithData(const ZorSearchAnswer& Suche) {
    DisplayResults(Suche);
    show();
}

// A failed lookup leaves the loading panel and the empty headings; no message is shown.
void frmWordInfo::onQueryDone(bool ok) {
    // search_ is the search that was sent and at the same time the answer to display.
    if (ok && search_) {
        DisplayResults(*search_);
    }
}

// Fills the fixed rows from an answer. With three web results rows 0 to 2 are filled and the
// others hidden; results beyond kShownResults are not listed. A hidden row may keep its old link,
// but it receives no clicks.
void frmWordInfo::DisplayResults(const ZorSearchAnswer& Suche) {
    const QList<ZorSearchAnswer::WebResult>& web = Suche.webResults();
    for (int i = 0; i < kShownResults; ++i) {
        QLabel* label = lblGoogleResult_.at(i);
        if (i >= web.size()) {
            label->hide();
            continue;
        }
        const ZorSearchAnswer::WebResult& result = web.at(i);
        // A title that is empty or only spaces would leave an invisible row, so the address stands
        // in for it.
        setLabelText(label, result.title.trimmed().isEmpty() ? result.address : result.title);
        label->setProperty(kLinkProperty, result.address);
        label->setToolTip(plainToolTip(result.address));
        label->show();
    }
    // The number comes from the answer, not from the rows, and can be larger than what is listed.
    setLabelText(lblGoogle_, QString::number(Suche.getGoogleResultCount()) +
                                 QStringLiteral(" Internetseiten gefunden (Google):"));
    // The word is taken from the answer here, which also gives InitWithData its title.
    setTitleWord(Suche.getQuery());
    setLabelText(lblAmazon_, QString::number(Suche.getAmazonResultCount()) +
                                 QStringLiteral(" Artikel gefunden (Amazon):"));
    const QList<ZorSearchAnswer::ShopResult>& shop = Suche.shopResults();
    for (int i = 0; i < kShownResults; ++i) {
        QLabel* label = lblAmazonResult_.at(i);
        if (i >= shop.size()) {
            label->hide();
            continue;
        }
        const ZorSearchAnswer::ShopResult& result = shop.at(i);
        setLabelText(label, result.title);
        label->setProperty(kLinkProperty, result.link);
        // Shop rows show the article number as tool tip; the link is kept only in the property.
        label->setToolTip(plainToolTip(QStringLiteral("ASIN: ") + result.asin));
        label->show();
    }
    picLoading_->hide();
    focusWindow();
}

// The widget to move or close: the sub-window around the popup when there is one, otherwise the
// popup itself. Moving only the popup would shift it inside its frame.
QWidget* frmWordInfo::outer() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub ? static_cast<QWidget*>(sub) : this;
}

// The addresses come from the service's answer: only web addresses go to the browser, never
// a local file or a program.
void frmWordInfo::openResult(QLabel* label) {
    // A label that was never filled has no such property and yields an empty string.
    const QString target = label->property(kLinkProperty).toString();
    if (IsWebAddress(target)) {
        OpenDocument(target, true);
    }
}

// Sees the mouse events of the result labels before they do. Returning true ends an event here;
// everything else, including events of other widgets, goes on to the base class.
bool frmWordInfo::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    const bool isResult =
        label && (lblGoogleResult_.contains(label) || lblAmazonResult_.contains(label));
    if (!isResult) {
        return MdiChild::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        return true;  // a result is clicked, not a handle to drag the popup by
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The link opens on release and only inside the label, so pressing and then sliding off
        // the row cancels the click.
        if (mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint())) {
            openResult(label);
        }
        return true;
    }
    return MdiChild::eventFilter(watched, event);
}

// childAt returns null where no child lies, so null stands for the bare background. Headings,
// result rows and the loading panel are not handles, and a press on them does not move the popup.
bool frmWordInfo::isDragHandle(QWidget* widget) const {
    return widget == nullptr || widget == this || widget == imgIcon_ || widget == picTitle_ ||
           widget == lblTitle_;
}

// The popup has no caption bar: its background, icon, title bar and title move it.
void frmWordInfo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isDragHandle(childAt(event->position().toPoint()))) {
        MdiChild::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // Positions on the screen are used because the popup moves under the pointer, which would
    // shift positions measured inside it.
    dragStart_ = event->globalPosition().toPoint();
    frameStart_ = outer()->pos();
    event->accept();
}

void frmWordInfo::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        MdiChild::mouseMoveEvent(event);
        return;
    }
    // Adds the whole way since the press to the starting place, so rounding or skipped events do
    // not add up. Pressed at (500, 300) with the frame at (100, 50), a pointer at (520, 290) puts
    // it at (120, 40).
    outer()->move(frameStart_ + (event->globalPosition().toPoint() - dragStart_));
    event->accept();
}

void frmWordInfo::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends the drag; releasing another one meanwhile goes to the base class.
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        event->accept();
        return;
    }
    MdiChild::mouseReleaseEvent(event);
}

// The fixed single border of a window without a caption.
void frmWordInfo::paintEvent(QPaintEvent* event) {
    MdiChild::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(64, 64, 64));
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, one pixel
    // outside the popup. Taking 1 off each brings them in: for a width of 306 the line falls on
    // column 305, the last one.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Ends what could still call back into the popup: the fade timer and a running search. The
// destructor asks for unloading too; a repeated run finds the timer stopped and search_ null.
void frmWordInfo::unloadChild() {
    tmrFadeIn_.stop();
    delete search_.data();
}
