#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace qxwi {
class Table;
}

// What the mail window shows, without any widget: page addresses, list rows with their
// markers, the viewed mail. The window only puts these into its controls.

enum class Mailbox { In, Out };

enum class MailPage { List, View, Delete };

// Where the web-interface pages are: the chat server's address and the web port.
struct MailServer {
    QString host;
    quint16 port = 80;
};

// "http://" + host [+ ":" + port unless 80] + the page's path with the session id and, for a
// single mail, its id; both query values percent-encoded.
QString MailPageAddress(const MailServer& server, MailPage page, Mailbox box,
                        const QString& sessionId, const QString& mailId = QString());

// The service's own pages for answering and for a new mail, opened in a browser window.
QString MailReplyAddress(const QString& sessionId);
QString NewMailAddress(const QString& sessionId);

struct MailListRow {
    QString key;  // "id" + mail id, unique within one list
    QString party;
    QString subject;  // with the read, answered and deleted markers
    QString date;
};

// The rows of a fetched list page in record order; a repeated mail id keeps its first row.
QList<MailListRow> MailListRows(const qxwi::Table& page, Mailbox box);

struct MailView {
    QString party;
    QString subject;
    QString date;
    QString text;
};

// The first record of a fetched view page; false when the page has none.
bool ReadMailView(const qxwi::Table& page, MailView* view);

// The mail id text of a row key ("id17" gives "17").
QString MailIdOfKey(const QString& key);
