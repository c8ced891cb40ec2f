/*
 * Ties the player's widgets to an Mp3PlayerModel, which keeps the label text and speaker state.
 * Clicks on the speaker buttons and the label go to the model; its LabelChanged and SpeakerChanged
 * signals come back to set the text and swap the buttons. Both buttons lie on the same spot, and
 * one is shown at a time. The destructor stops playback before the child objects go.
 */
#include "mainwindow/mp3playerline.h"

#include "mainwindow/langcontrols.h"
#include "widgets/icons.h"
#include "mainwindow/mp3playermodel.h"
#include "platform/qtmediadevice.h"

#include <QAbstractButton>
#include <functional>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// A 16 × 16 speaker, with sound waves when it is on.
class SpeakerButton : public QAbstractButton {
public:
    SpeakerButton(bool sounding, QWidget* parent) : QAbstractButton(parent), sounding_(sounding) {
        setFixedSize(16, 16);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(sounding ? QStringLiteral("MP3-Player ausschalten")
                                   : QStringLiteral("MP3-Player einschalten"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(36, 94, 220);
        QPainterPath body;
        body.moveTo(1, 5.5);
        body.lineTo(4, 5.5);
        body.lineTo(8, 2);
        body.lineTo(8, 14);
        body.lineTo(4, 10.5);
        body.lineTo(1, 10.5);
        body.closeSubpath();
        p.fillPath(body, ink);
        p.setPen(QPen(ink, 1.2));
        if (sounding_) {
            // Qt counts arc angles in sixteenths of a degree from three o'clock, so both waves run
            // from -50 to +50 degrees and bulge to the right.
            p.drawArc(QRectF(6, 5, 5, 6), -50 * 16, 100 * 16);
            p.drawArc(QRectF(5, 2.5, 9, 11), -50 * 16, 100 * 16);
        } else {
            p.drawLine(QPointF(10, 6), QPointF(14, 10));
            p.drawLine(QPointF(14, 6), QPointF(10, 10));
        }
        if (hasFocus()) {
            p.setPen(QPen(ink, 1, Qt::DotLine));
            // A one-pixel outline reaches one pixel past the rectangle's size, so the 16 x 16
            // button needs a 15 x 15 rectangle.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    bool sounding_;
};

class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && clicked) {
            clicked();
        }
    }
};

}  // namespace

Mp3PlayerLine::Mp3PlayerLine(QWidget* parent, IMediaDevice* device) : QWidget(parent) {
    setAccessibleName(QStringLiteral("MP3-Player"));
    if (!device) {
        device = new QtMediaDevice(this);
    }
    device_ = device;
    model_ = new Mp3PlayerModel(*device_, this);

    // 45,30 and 360,30 twips in the strip.
    imgPlayerOff_ = new SpeakerButton(false, this);
    imgPlayerOff_->move(3, 2);
    imgPlayerOn_ = new SpeakerButton(true, this);
    imgPlayerOn_->move(3, 2);
    // The signals are connected only further down, so the first state is read from the model.
    imgPlayerOff_->setVisible(!model_->speakerOn());
    imgPlayerOn_->setVisible(model_->speakerOn());
    auto* label = new ClickLabel(model_->labelText(), this);
    // Titles come from the playlist file; as plain text, markup in them is shown and not
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setFont(UiFont(9, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(36, 94, 220));
    label->setPalette(palette);
    label->move(24, 2);
    label->clicked = [this] { model_->LabelClicked(); };
    label->setProperty(kFitsText, true);
    lblPlayerInfo_ = label;

    connect(imgPlayerOff_, &QAbstractButton::clicked, model_, &Mp3PlayerModel::SpeakerOffClicked);
    connect(imgPlayerOn_, &QAbstractButton::clicked, model_, &Mp3PlayerModel::SpeakerOnClicked);
    connect(model_, &Mp3PlayerModel::LabelChanged, this, [this](const QString& text) {
        lblPlayerInfo_->setText(text);
        // No layout manages the label, so without this a longer title would be cut off.
        lblPlayerInfo_->adjustSize();
    });
    connect(model_, &Mp3PlayerModel::SpeakerChanged, this, [this](bool on) {
        imgPlayerOff_->setVisible(!on);
        imgPlayerOn_->setVisible(on);
    });
    lblPlayerInfo_->adjustSize();
}

Mp3PlayerLine::~Mp3PlayerLine() {
    // Runs before QWidget's destructor deletes the children, so the model still exists to stop its
    // timer and close the device.
    model_->Unload();
}
