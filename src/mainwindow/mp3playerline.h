#pragma once

#include <QWidget>

class IMediaDevice;
class Mp3PlayerModel;
class QAbstractButton;
class QLabel;

// The MP3 player's line in the main window's top strip: the silent and the sounding speaker
// (imgPlayerOff, imgPlayerOn) and the title label lblPlayerInfo.
class Mp3PlayerLine : public QWidget {
    Q_OBJECT
public:
    // device: null = Qt Multimedia, made on first use.
    explicit Mp3PlayerLine(QWidget* parent = nullptr, IMediaDevice* device = nullptr);
    ~Mp3PlayerLine() override;

    Mp3PlayerModel& player() { return *model_; }
    QAbstractButton* speakerOff() const { return imgPlayerOff_; }
    QAbstractButton* speakerOn() const { return imgPlayerOn_; }
    QLabel* label() const { return lblPlayerInfo_; }

private:
    IMediaDevice* device_;
    Mp3PlayerModel* model_ = nullptr;
    QAbstractButton* imgPlayerOff_ = nullptr;
    QAbstractButton* imgPlayerOn_ = nullptr;
    QLabel* lblPlayerInfo_ = nullptr;
};
