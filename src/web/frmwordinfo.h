#pragma once

#include "widgets/mdichild.h"
#include "web/clszorsearch.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;

// The word-information popup: up to ten web pages and ten shop articles about one word, as
// the search service answers. A borderless child of the frame with its own title bar; each
// lookup gets its own popup and its own connection.
class frmWordInfo : public MdiChild, public IWordInfoWindow {
    Q_OBJECT
public:
    static constexpr int kShownResults = 10;

    explicit frmWordInfo(SessionContext& session,
                         const clsZorSearch::Endpoint& endpoint = clsZorSearch::DefaultEndpoint(),
                         QWidget* parent = nullptr);
    ~frmWordInfo() override;

    // Window load, once the popup sits in the frame: empty headings, hidden result labels,
    // the task-bar tab and, with fadeIn, the fade from invisible to opaque.
    void Load(bool fadeIn);

    // IWordInfoWindow: shows the loading panel and asks the service about the word.
    void InitWithoutData(const QString& Query) override;
    // Shows an answer that is already there.
    void InitWithData(const ZorSearchAnswer& Suche);
    void DisplayResults(const ZorSearchAnswer& Suche);

    // One step of the fade-in: applies the current alpha, then goes 5 further until 255.
    void tmrFadeIn_Timer();
    // The opacity the popup is drawn with now, 0 to 1.
    // The search of the running lookup, or nullptr.

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void unloadChild() override;

private:
    void buildTitle();
    void buildResults();
    void buildLoadingPanel();
    QLabel* resultLabel(int left, int top);
    void setTitleWord(const QString& word);
    void onQueryDone(bool ok);
    void openResult(QLabel* label);
    bool isDragHandle(QWidget* widget) const;
    QWidget* outer();

    clsZorSearch::Endpoint endpoint_;
    QPointer<clsZorSearch> search_;
    QLabel* imgIcon_ = nullptr;
    QWidget* picTitle_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QPushButton* picClose_ = nullptr;
    QLabel* lblGoogle_ = nullptr;
    QLabel* lblAmazon_ = nullptr;
    QList<QLabel*> lblGoogleResult_;
    QList<QLabel*> lblAmazonResult_;
    QWidget* picLoading_ = nullptr;
    QTimer tmrFadeIn_;
    QGraphicsOpacityEffect* fade_ = nullptr;
    quint8 alpha_ = 255;
    bool dragging_ = false;
    QPoint dragStart_;
    QPoint frameStart_;
};
