// Mail: the HTML pages for reading and writing, and the QXWI record pages of the client.
#include "webserver.h"

#include "html.h"
#include "qxwi.h"
#include "store.h"

#include <QDateTime>

namespace {
constexpr int kMaxSubjectLength = 200;
constexpr int kMaxBodyLength = 30000;
const QByteArray kQxwiType = "application/octet-stream";

QString sid(const WebRequest& request) {
    return html::escape(request.param(QStringLiteral("SessionID")));
}

QString shownStamp(const QString& stamp) {
    if (stamp.size() < 14) {
        return QString();
    }
    return stamp.mid(6, 2) + QLatin1Char('.') + stamp.mid(4, 2) + QLatin1Char('.') + stamp.left(4) +
           QLatin1Char(' ') + stamp.mid(8, 2) + QLatin1Char(':') + stamp.mid(10, 2);
}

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

QxwiTable doneTable() {
    QxwiTable table;
    table.addField(1, QxwiTable::Type::Byte);
    table.beginRecord();
    table.addNumber(1);
    return table;
}

qint64 mailId(const WebRequest& request) {
    bool ok = false;
    const qint64 id = request.param(QStringLiteral("id")).toLongLong(&ok);
    return ok ? id : 0;
}
}  // namespace

std::optional<OnlineUser> WebServer::wiUser(const WebRequest& request, WebReply* refusal) const {
    const QString sessionId = request.param(QStringLiteral("SessionID"));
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
    return qxwiReply(
        listTable(user->accountId != 0 ? store_->inbox(user->accountId) : QList<MailHeader>()));
}

WebReply WebServer::wiOutbox(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    return qxwiReply(
        listTable(user->accountId != 0 ? store_->outbox(user->accountId) : QList<MailHeader>()));
}

WebReply WebServer::wiViewIn(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    const std::optional<Mail> mail = store_->receivedMail(user->accountId, mailId(request));
    if (!mail) {
        return plainRefusal(404, "Keine solche Mail");
    }
    store_->markRead(user->accountId, mail->id);
    return qxwiReply(viewTable(mail->sender, *mail));
}

WebReply WebServer::wiViewOut(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = wiUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    const std::optional<Mail> mail = store_->sentMail(user->accountId, mailId(request));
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
    if (!store_->deleteReceived(user->accountId, mailId(request))) {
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
    if (!store_->deleteSent(user->accountId, mailId(request))) {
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
    if (user->accountId == 0) {
        return htmlPage(QStringLiteral("Mail"),
                        QStringLiteral("<p>Ein Postfach haben nur registrierte Nicknames. "
                                       "<a href=\"/\">Jetzt registrieren</a></p>"));
    }
    const auto rows = [&request](const QList<MailHeader>& mails, const QString& box) {
        QString out;
        for (const MailHeader& m : mails) {
            out += QStringLiteral(
                       "<tr><td>%1</td><td><a "
                       "href=\"/mail/read.php?box=%2&amp;id=%3&amp;SessionID=%4\">%5</a>"
                       "</td><td>%6</td></tr>")
                       .arg(html::escape(m.otherParty), box, QString::number(m.id), sid(request),
                            html::escape(m.subject), shownStamp(m.stamp));
        }
        return out;
    };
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
            .arg(rows(store_->inbox(user->accountId), QStringLiteral("in")),
                 rows(store_->outbox(user->accountId), QStringLiteral("out")), sid(request),
                 html::escape(request.param(QStringLiteral("antwort"))), replyTo,
                 html::escape(request.param(QStringLiteral("betreff")))));
}

WebReply WebServer::mailSend(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = sessionUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    const std::optional<Account> recipient =
        store_->findAccount(request.form.value(QStringLiteral("an")));
    const QString subject =
        request.form.value(QStringLiteral("betreff")).trimmed().left(kMaxSubjectLength);
    const QString body = request.form.value(QStringLiteral("text")).left(kMaxBodyLength);
    QString problem;
    if (!request.isPost() || user->accountId == 0) {
        problem = QStringLiteral("Mails k\u00f6nnen nur registrierte Nicknames senden.");
    } else if (!recipient) {
        problem = QStringLiteral("Den Empf\u00e4nger gibt es nicht (nur registrierte Nicknames).");
    } else if (subject.isEmpty()) {
        problem = QStringLiteral("Bitte einen Betreff angeben.");
    }
    if (!problem.isEmpty()) {
        return htmlPage(QStringLiteral("Mail"),
                        QStringLiteral("<p class=\"hinweis\">%1</p>").arg(html::escape(problem)),
                        400);
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (store_->sendMail(user->accountId, recipient->id, subject, body, stamp) == 0) {
        // Not stored means not sent; the text comes back in the form so it is not lost.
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
                     html::escape(recipient->nick), html::escape(subject), html::escape(body)),
            503);
    }
    bool isReply = false;
    const qint64 original = request.form.value(QStringLiteral("antwort")).toLongLong(&isReply);
    if (isReply) {
        store_->markAnswered(user->accountId, original);
    }
    return htmlPage(QStringLiteral("Mail"),
                    QStringLiteral("<p>Die Mail an %1 wurde gesendet. <a "
                                   "href=\"/mail/?SessionID=%2\">Zum Postfach</a></p>")
                        .arg(html::escape(recipient->nick), sid(request)));
}

WebReply WebServer::mailRead(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = sessionUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    const bool inbox = request.param(QStringLiteral("box")) != QLatin1String("out");
    const std::optional<Mail> mail = inbox ? store_->receivedMail(user->accountId, mailId(request))
                                           : store_->sentMail(user->accountId, mailId(request));
    if (!mail) {
        return htmlPage(QStringLiteral("Mail"), QStringLiteral("<p>Diese Mail gibt es nicht.</p>"),
                        404);
    }
    if (inbox) {
        store_->markRead(user->accountId, mail->id);
    }
    const QString answer =
        inbox
            ? QStringLiteral(
                  "<p><a "
                  "href=\"/mail/?SessionID=%1&amp;an=%2&amp;antwort=%3&amp;betreff=%4\">Antworten</"
                  "a></p>")
                  .arg(sid(request), html::escape(html::encodeComponent(mail->sender)),
                       QString::number(mail->id),
                       html::escape(html::encodeComponent(QStringLiteral("Re: ") + mail->subject)))
            : QString();
    return htmlPage(mail->subject,
                    QStringLiteral("<p>Von: %1<br>An: %2<br>Datum: %3</p><pre>%4</pre>%5")
                        .arg(html::escape(mail->sender), html::escape(mail->recipient),
                             shownStamp(mail->stamp), html::escape(mail->body), answer));
}
