#pragma once

#include <QString>
#include <QUrl>

// The notifications of an embedded page view that the engine does not give directly: the status
// text of the classic browser control and the completed navigations of frames inside a page.

// The status line's text: the hovered link while the pointer is over one, otherwise what the
// page's loading last said.
class WebStatusText {
public:
    // Each returns the status text that holds from now on.
    QString loadStarted(const QUrl& url);
    QString loadFinished(bool ok);
    QString linkHovered(const QString& link);

    QString text() const { return hovered_.isEmpty() ? loading_ : hovered_; }

private:
    QString loading_;
    QString hovered_;
};

// A frame's navigation is reported by a script that runs in every sub-frame document, in a world
// of its own that the page's scripts cannot reach, as one console line: the token, a blank and
// the frame's address. The token is per view and secret, so a page cannot fake such a line.
QString FrameReportScript(const QString& token);
// The frame address the console line reports, or an empty string for any other line.
QString FrameReportAddress(const QString& token, const QString& consoleLine);
// A fresh token of 32 hexadecimal digits from the system's random source.
QString NewFrameReportToken();

// What the user typed into an address box, as an address: used as typed, only "http://" is put
// in front when no scheme is given. "host:8080/path" counts as a host with a port.
QUrl TypedAddress(const QString& typed);
