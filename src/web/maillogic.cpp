/*
 * Builds the addresses of the mail pages and turns the fetched tables into display text.
 * MailListRows() and ReadMailView() pick cells by field id, and the two kinds of page number their
 * fields differently. A list row's key carries the mail id, which MailIdOfKey() gets back in the
 * form MailPageAddress() takes.
 */
#include "web/maillogic.h"

#include "app/misc.h"
#include "buildsettings.h"
#include "web/qxwirecords.h"
#include "web/webrequest.h"

#include <QSet>

namespace {

QString pagePath(MailPage page, Mailbox box) {
    const bool in = box == Mailbox::In;
    switch (page) {
        case MailPage::List:
            return in ? QStringLiteral("/mail/wiinbox.php") : QStringLiteral("/mail/wioutbox.php");
        case MailPage::View:
            return in ? QStringLiteral("/mail/wiviewin.php")
                      : QStringLiteral("/mail/wiviewout.php");
        case MailPage::Delete:
            return in ? QStringLiteral("/mail/widelin.php") : QStringLiteral("/mail/widelout.php");
    }
    return QString();
}

QString webHost() {
    return QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost);
}

// Fields 5 and 6 are flags whose markers depend on the box. number() gives 0 for an absent field,
// so a missing field 5 marks the mail as new or unread. In the inbox, 5 = 0 and 6 = 1 turn "Hi"
// into "**NEU** Hi (beantwortet)".
QString subjectCell(const qxwi::Table& page, int row, Mailbox box) {
    QString subject = page.text(row, 3);
    const bool flag5 = page.number(row, 5) == 1;
    const bool flag6 = page.number(row, 6) == 1;
    if (box == Mailbox::In) {
        if (!flag5) subject.prepend(QStringLiteral("**NEU** "));
        if (flag6) subject += QStringLiteral(" (beantwortet)");
    } else {
        if (!flag5) subject += QStringLiteral(" (ungelesen)");
        if (flag6) subject += QStringLiteral(" (gel\u00f6scht)");
    }
    return subject;
}

}  // namespace

QString MailPageAddress(const MailServer& server, MailPage page, Mailbox box,
                        const QString& sessionId, const QString& mailId) {
    QString address = QStringLiteral("http://") + server.host;
    if (server.port != 80) {
        address += QLatin1Char(':') + QString::number(server.port);
    }
    address += pagePath(page, box) + QStringLiteral("?SessionID=") + PercentEncoded(sessionId);
    // A list address leaves mailId out, even when one is passed.
    if (page != MailPage::List) {
        address += QStringLiteral("&id=") + PercentEncoded(mailId);
    }
    return address;
}

QString MailReplyAddress(const QString& sessionId) {
    return webHost() + QStringLiteral("/mail/?SessionID=") + PercentEncoded(sessionId);
}

QString NewMailAddress(const QString& sessionId) {
    return webHost() + QStringLiteral("/mails/?SessionID=") + PercentEncoded(sessionId);
}

QList<MailListRow> MailListRows(const qxwi::Table& page, Mailbox box) {
    QList<MailListRow> rows;
    if (!page.ok()) {
        return rows;
    }
    QSet<QString> keys;
    for (int r = 1; r <= page.rows(); ++r) {
        MailListRow row;
        // A row without a readable id gets number 0, so such rows share the key "id0" and only the
        // first of them stays.
        row.key = QStringLiteral("id") + QString::number(page.number(r, 1));
        if (keys.contains(row.key)) {
            continue;
        }
        keys.insert(row.key);
        row.party = page.text(r, 2);
        row.subject = subjectCell(page, r, box);
        row.date = FormatTimestamp(page.text(r, 4), 1);
        rows.append(row);
    }
    return rows;
}

bool ReadMailView(const qxwi::Table& page, MailView* view) {
    // On false the view is left untouched, so callers must check the result before using it.
    if (!page.ok() || page.rows() < 1) {
        return false;
    }
    view->party = page.text(1, 1);
    view->subject = page.text(1, 2);
    view->date = FormatTimestamp(page.text(1, 3), 1);
    view->text = page.text(1, 4);
    return true;
}

// Drops the two characters that MailListRows() put in front; a key of two characters or fewer
// gives an empty text.
QString MailIdOfKey(const QString& key) {
    return key.mid(2);
}
