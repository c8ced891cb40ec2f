#pragma once

#include "widgets/mdichild.h"

class IWebView;
class QComboBox;
class QLabel;
class QProgressBar;
class QStatusBar;
class QToolBar;

// A small web browser inside the frame; opens on the favourites page with the session's links.
class frmBrowser : public MdiChild {
    Q_OBJECT
public:
    // view: the page view (taken over); favouritesPath: where the favourites page is written.
    frmBrowser(SessionContext& session, IWebView* view, const QString& favouritesPath,
               QWidget* parent = nullptr);
    ~frmBrowser() override;

    void ShowURL(const QString& url);
    void GoFavos();
    QToolBar* toolBar() const { return tbaTop_; }

protected:
    void unloadChild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void addAddress(const QString& address);
    void onProgress(int progress, int maximum);
    void onTitle(const QString& title);
    void removeFavourites();

    IWebView* webBrowser_;
    QString favouritesPath_;
    QToolBar* tbaTop_;
    QComboBox* icbAddress_;
    QStatusBar* sbaStatus_;
    QLabel* status_;
    QProgressBar* barProgress_;
    bool favouritesWritten_ = false;
};
