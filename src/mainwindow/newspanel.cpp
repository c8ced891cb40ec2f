#include "mainwindow/newspanel.h"

#include "buildsettings.h"
#include "mainwindow/webpages.h"
#include "widgets/icons.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>

NewsPanel::NewsPanel(ViewFactory views, QWidget* parent)
    : QWidget(parent), views_(std::move(views)) {
    setAccessibleName(QStringLiteral("Neuigkeiten"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setGeometry(432, 0, 472, 79);

    auto* icon = new QLabel(this);
    icon->setPixmap(VqxIcon(QStringLiteral("logo")).pixmap(32, 32));
    icon->setGeometry(6, 6, 32, 32);
    auto* text = new QLabel(
        QStringLiteral("Sie verwenden eine Alphaversion von VelmoraQX. Dieser Chat-Client ist noch "
                       "nicht fertiggestellt und noch nicht komplett fehlerfrei. Bei Problemen "
                       "schreiben Sie bitte an ") +
            QString::fromLatin1(buildsettings::kSupportMail) + QLatin1Char('.'),
        this);
    text->setWordWrap(true);
    text->setFont(UiFont(8));
    text->setGeometry(44, 4, 422, 54);
    // Intended: the news panel names an older release than the program's version (0.5.0a).
    auto* release = new QLabel(QStringLiteral("Alpha-Release 0.3.0"), this);
    release->setFont(UiFont(8, true));
    release->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    release->setGeometry(200, 60, 266, 16);
}

// The frame page is written beside the program; the view is shown only when the advertising
// server answers.
void NewsPanel::loadAds() {
    QString path;
    if (!WriteAdsPage(&path) || !views_) {
        return;
    }
    auto* network = new QNetworkAccessManager(this);
    QNetworkReply* reply = network->head(QNetworkRequest(QUrl(AdsFrameAddress())));
    connect(reply, &QNetworkReply::finished, this, [this, reply, path, network] {
        const bool reachable = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        network->deleteLater();
        if (reachable) {
            showAds(path);
        }
    });
}

// The view is made only now: a web view starts the web engine and its helper processes, which
// a frame without advertising never needs.
void NewsPanel::showAds(const QString& path) {
    if (!webAds_) {
        webAds_ = views_(this, QUrl(WebHostAddress() + QLatin1Char('/')));
        if (!webAds_) {
            return;
        }
        webAds_->widget()->setAccessibleName(QStringLiteral("Werbung"));
        webAds_->widget()->setObjectName(QStringLiteral("webAds"));
        // ads.html is a local frame page around the advertising server's page.
        webAds_->allowWebFramesInLocalPages();
        webAds_->widget()->setGeometry(rect());
    }
    webAds_->navigate(QUrl::fromLocalFile(path));
    webAds_->widget()->show();
    webAds_->widget()->raise();
}

void NewsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (webAds_) {
        webAds_->widget()->setGeometry(rect());
    }
}
