// Mail: the HTML pages for reading and writing, and the QXWI record pages of the client.
#include "webserver.h"

#include "html.h"
#include "postbox.h"
#include "qxwi.h"

#include <QDateTime>

namespace {
const QByteArray kQxwiType = "application/octet-stream";

// Escaped because it is placed inside quoted HTML attributes. The pages carry the session ID along
// in their links and hidden form fields, so each link or form that leads to a session page needs
// it.
QString sid(const WebRequest& request) {
    return html::escape(request.param(QStringLiteral("SessionID")));
}

// Wraps a table as a successful answer; the wi handlers use it for lists, single mails and
// confirmations alike, and plainRefusal for everything that went wrong.
WebReply qxwiReply(const QxwiTable& table) {
    WebReply reply;
    reply.contentType = kQxwiType;
    reply.body = table.toBytes();
    return reply;
}

// A refusal the mail reader can tell from a record body: it carries no "QXWI" magic.
WebReply plainRefusal(int status, const char* text) {
    WebReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = QByteArray(text) + '\n';
    return reply;
}

// Used for inbox and outbox alike: otherParty is whichever side of the mail the list is about. The
// add calls for each record must keep the order and the types of the six fields declared first,
// because a value is given without its field number. With no mails the table still declares its
// fields and simply holds no record.
QxwiTable listTable(const QList<MailHeader>& mails) {
    QxwiTable table;
    table.addField(1, QxwiTable::Type::Long);
    table.addField(2, QxwiTable::Type::String);
    table.addField(3, QxwiTable::Type::String);
    table.addField(4, QxwiTable::Type::String);
    table.addField(5, QxwiTable::Type::Byte);
    table.addField(6, QxwiTable::Type::Byte);
    for (const MailHeader& mail : mails) {
        table.beginRecord();
        table.addNumber(mail.id);
        table.addText(mail.otherParty);
        table.addText(mail.subject);
        table.addText(mail.stamp);
        table.addNumber(mail.read ? 1 : 0);
        table.addNumber(mail.flag ? 1 : 0);
    }
    return table;
}

// The caller chooses the other party, since a Mail names both sides: wiViewIn passes the sender,
// wiViewOut the recipient. As in listTable, the values follow the order of the declared fields.
QxwiTable viewTable(const QString& otherParty, const Mail& mail) {
    QxwiTable table;
    table.addField(1, QxwiTable::Type::String);
    table.addField(2, QxwiTable::Type::String);
    table.addField(3, QxwiTable::Type::String);
    table.addField(4, QxwiTable::Type::String);
    table.beginRecord();
    table.addText(otherParty);
    table.addText(mail.subject);
    table.addText(mail.stamp);
    table.addText(mail.body);
    return table;
}

// The answer to a successful deletion: one record with a single byte of 1, so that success is a
// record body like every other good answer.
QxwiTable doneTable() {
    QxwiTable table;
    table.addField(1, QxwiTable::Type::Byte);
    table.beginRecord();
    table.addNumber(1);
    return table;
}

// The number comes from the client. Every caller passes it to the postbox together with the
// account ID of the session, never alone.
qint64 mailId(const WebRequest& request) {
    return Postbox::mailId(request.param(QStringLiteral("id")));
}

// An empty string means there is no mistake of the sender's to report, which is not the same as
// success: NotStored also comes back empty, and mailSend has to test for it separately.
QString sendProblem(Postbox::Verdict verdict) {
    switch (verdict) {
        case Postbox::Verdict::SenderNotRegistered:
            return QStringLiteral("Mails k\u00f6nnen nur registrierte Nicknames senden.");
        case Postbox::Verdict::NoRecipient:
            return QStringLiteral("Den Empf\u00e4nger gibt es nicht (nur registrierte Nicknames).");
        case Postbox::Verdict::NoSubject: return QStringLiteral("Bitte einen Betreff angeben.");
        case Postbox::Verdict::Sent:
        case Postbox::Verdict::NotStored: break;
    }
    return QString();
}
}  // namespace

// The gate of all wi handlers. `refusal` is filled in only when the result is empty, and the
// caller must then return it as it stands. The HTML pages use sessionUser instead.
std::optional<OnlineUser> WebServer::wiUser(const WebRequest& request, WebReply* refusal) const {
    const QString sessionId = request.param(QStringLiteral("SessionID"));
    // A missing or empty SessionID is refused here without asking the chat.
    std::optional<OnlineUser> user =
        sessionId.isEmpty() ? std::nullopt : chat_->userForSession(sessionId);
    if (!user) {
        *refusal = plainRefusal(403, "Ungueltige Sitzung");
    }
    return user;
}

WebReply WebServer::wiInbox(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    return qxwiReply(listTable(postbox_.inbox(user->accountId)));
}

WebReply WebServer::wiOutbox(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    return qxwiReply(listTable(postbox_.outbox(user->accountId)));
}

WebReply WebServer::wiViewIn(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    // No value leads to the 404 below, a plain text body rather than an empty record.
    const std::optional<Mail> mail = postbox_.readReceived(user->accountId, mailId(request));
    if (!mail) {
        return plainRefusal(404, "Keine solche Mail");
    }
    return qxwiReply(viewTable(mail->sender, *mail));
}

WebReply WebServer::wiViewOut(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    const std::optional<Mail> mail = postbox_.readSent(user->accountId, mailId(request));
    if (!mail) {
        return plainRefusal(404, "Keine solche Mail");
    }
    return qxwiReply(viewTable(mail->recipient, *mail));
}

WebReply WebServer::wiDeleteIn(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    // A false result becomes a 404, so deleting the same mail twice need not succeed twice for the
    // client.
    if (!postbox_.deleteReceived(user->accountId, mailId(request))) {
        return plainRefusal(404, "Keine solche Mail");
    }
    return qxwiReply(doneTable());
}

WebReply WebServer::wiDeleteOut(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    if (!postbox_.deleteSent(user->accountId, mailId(request))) {
        return plainRefusal(404, "Keine solche Mail");
    }
    return qxwiReply(doneTable());
}

WebReply WebServer::mailPage(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = sessionUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    // Account ID 0 marks a guest, who is in the chat under a nickname that is not registered. The
    // page is still a normal answer, not an error status.
    if (user->accountId == 0) {
        return htmlPage(QStringLiteral("Mail"),
                        QStringLiteral("<p>Ein Postfach haben nur registrierte Nicknames. "
                                       "<a href=\"/\">Jetzt registrieren</a></p>"));
    }
    // Builds the table rows for one box. `box` is a fixed word, in or out, that goes into the link
    // and tells mailRead which side to look in; the text that users wrote is escaped.
    const auto rows = [&request](const QList<MailHeader>& mails, const QString& box) {
        QString out;
        for (const MailHeader& m : mails) {
            // All values go into one arg call, which fills the placeholders in a single pass. A
            // subject that itself contains %6 is therefore shown as written; chained calls would
            // replace it with the date.
            out += QStringLiteral(
                       "<tr><td>%1</td><td><a "
                       "href=\"/mail/read.php?box=%2&amp;id=%3&amp;SessionID=%4\">%5</a>"
                       "</td><td>%6</td></tr>")
                       .arg(html::escape(m.otherParty), box, QString::number(m.id), sid(request),
                            html::escape(m.subject), Postbox::shownStamp(m.stamp));
        }
        return out;
    };
    // Together with antwort and betreff this prefills the form when the page is opened through the
    // reply link that mailRead builds. Without those parameters the fields are empty.
    const QString replyTo = html::escape(request.param(QStringLiteral("an")));
    return htmlPage(
        QStringLiteral("Mail"),
        QStringLiteral("<h2>Posteingang</h2><table><tr><th>Von</th><th>Betreff</th><th>Datum</th></"
                       "tr>%1</table>"
                       "<h2>Postausgang</h2><table><tr><th>An</th><th>Betreff</th><th>Datum</th></"
                       "tr>%2</table>"
                       "<h2>Neue Mail</h2><form method=\"post\" action=\"/mail/send.php\">"
                       "<input type=\"hidden\" name=\"SessionID\" value=\"%3\">"
                       "<input type=\"hidden\" name=\"antwort\" value=\"%4\">"
                       "An: <input name=\"an\" value=\"%5\"><br>Betreff: <input name=\"betreff\" "
                       "maxlength=\"200\" value=\"%6\"><br>"
                       "<textarea name=\"text\" rows=\"8\" cols=\"60\"></textarea><br>"
                       "<input type=\"submit\" value=\"Senden\"></form>")
            .arg(rows(postbox_.inbox(user->accountId), QStringLiteral("in")),
                 rows(postbox_.outbox(user->accountId), QStringLiteral("out")), sid(request),
                 html::escape(request.param(QStringLiteral("antwort"))), replyTo,
                 html::escape(request.param(QStringLiteral("betreff")))));
}

WebReply WebServer::mailSend(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = sessionUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    // Read from the posted form only, so fields named in a link's query do not get into the draft.
    const Postbox::Draft draft{
        request.form.value(QStringLiteral("an")), request.form.value(QStringLiteral("betreff")),
        request.form.value(QStringLiteral("text")), request.form.value(QStringLiteral("antwort"))};
    // Only a form post sends; a link that merely names the fields is treated like a guest.
    const qint64 sender = request.isPost() ? user->accountId : 0;
    // Server local time as 14 digits without separators, year first, so that comparing two stamps
    // as text also compares them by time. Postbox::shownStamp turns it into the form shown to
    // readers.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const Postbox::Outcome outcome = postbox_.send(sender, draft, stamp);
    // The sender's own mistakes are answered first, with 400; a failure to store follows with 503,
    // because trying the same mail again can then help.
    const QString problem = sendProblem(outcome.verdict);
    if (!problem.isEmpty()) {
        return htmlPage(QStringLiteral("Mail"),
                        QStringLiteral("<p class=\"hinweis\">%1</p>").arg(html::escape(problem)),
                        400);
    }
    if (outcome.verdict == Postbox::Verdict::NotStored) {
        // The text comes back in the form so it is not lost.
        return htmlPage(
            QStringLiteral("Mail"),
            QStringLiteral(
                "<p class=\"hinweis\">Die Mail konnte nicht gespeichert werden und wurde "
                "nicht gesendet. Bitte versuchen Sie es gleich noch einmal.</p>"
                "<form method=\"post\" action=\"/mail/send.php\">"
                "<input type=\"hidden\" name=\"SessionID\" value=\"%1\">"
                "<input type=\"hidden\" name=\"antwort\" value=\"%2\">"
                "An: <input name=\"an\" value=\"%3\"><br>Betreff: <input name=\"betreff\" "
                "maxlength=\"200\" value=\"%4\"><br>"
                "<textarea name=\"text\" rows=\"8\" cols=\"60\">%5</textarea><br>"
                "<input type=\"submit\" value=\"Senden\"></form>")
                .arg(sid(request), html::escape(request.form.value(QStringLiteral("antwort"))),
                     html::escape(outcome.recipient), html::escape(outcome.subject),
                     html::escape(outcome.body)),
            503);
    }
    return htmlPage(QStringLiteral("Mail"),
                    QStringLiteral("<p>Die Mail an %1 wurde gesendet. <a "
                                   "href=\"/mail/?SessionID=%2\">Zum Postfach</a></p>")
                        .arg(html::escape(outcome.recipient), sid(request)));
}

// Shows one mail of either box. Both lookups carry the account ID of the session, and only a
// received mail gets a reply link.
WebReply WebServer::mailRead(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = sessionUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    // Everything but the exact word out means the inbox, including a missing parameter.
    const bool inbox = request.param(QStringLiteral("box")) != QLatin1String("out");
    const std::optional<Mail> mail = inbox ? postbox_.readReceived(user->accountId, mailId(request))
                                           : postbox_.readSent(user->accountId, mailId(request));
    if (!mail) {
        return htmlPage(QStringLiteral("Mail"), QStringLiteral("<p>Diese Mail gibt es nicht.</p>"),
                        404);
    }
    // Each text value is encoded for the URL first and escaped for the attribute second, the
    // reverse of the order in which a browser undoes them. The mail's own ID travels as antwort,
    // through mailPage's hidden field, into the draft that mailSend hands over.
    const QString answer =
        inbox
            ? QStringLiteral(
                  "<p><a "
                  "href=\"/mail/?SessionID=%1&amp;an=%2&amp;antwort=%3&amp;betreff=%4\">Antworten</"
                  "a></p>")
                  .arg(sid(request), html::escape(html::encodeComponent(mail->sender)),
                       QString::number(mail->id),
                       html::escape(html::encodeComponent(Postbox::replySubject(mail->subject))))
            : QString();
    return htmlPage(mail->subject,
                    QStringLiteral("<p>Von: %1<br>An: %2<br>Datum: %3</p><pre>%4</pre>%5")
                        .arg(html::escape(mail->sender), html::escape(mail->recipient),
                             Postbox::shownStamp(mail->stamp), html::escape(mail->body), answer));
}
