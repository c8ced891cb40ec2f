// The service's HTML pages: start and registration, user pages, forum, administration, help.
#include "webserver.h"

#include "credentials.h"
#include "html.h"
#include "names.h"
#include "serverlevel.h"
#include "store.h"

#include <QDateTime>

namespace {
// passwordProblem repeats both password limits as digits in its message, so a change here needs
// one there too.
constexpr int kMinPasswordLength = 6;
constexpr int kMaxPasswordLength = 128;
// Longer text is cut to these limits without a message, both for profiles and for posts.
constexpr int kMaxProfileLength = 4000;
constexpr int kMaxPostLength = 8000;
constexpr int kForumPageSize = 50;

// Escaped for use inside a quoted attribute, in links as well as in hidden fields.
QString sid(const WebRequest& request) {
    return html::escape(request.param(QStringLiteral("SessionID")));
}

// Every form that posts to a session page needs this field; without it the post arrives with no
// session and is refused.
QString hiddenSession(const WebRequest& request) {
    return QStringLiteral("<input type=\"hidden\" name=\"SessionID\" value=\"%1\">")
        .arg(sid(request));
}

// The tests run from the top down. The one for administrators has to come before the open-ended
// comparison, which takes every level from kPermanentOperator upwards. kOperator is matched
// exactly, and whatever is left over is shown as Normal.
QString serverLevelName(int level) {
    if (serverlevel::isAdmin(level)) return QStringLiteral("Serveradministrator");
    if (level >= serverlevel::kPermanentOperator) return QStringLiteral("Serveroperator");
    if (level == serverlevel::kOperator) return QStringLiteral("Tempor\u00e4rer Serveroperator");
    return QStringLiteral("Normal");
}

// Carries no session field, because registering happens before anyone has logged in. The maxlength
// is only a hint to the browser; registerAccount checks the nickname itself.
QString registrationForm() {
    return QStringLiteral(
        "<form method=\"post\" action=\"/login/register.php\"><table>"
        "<tr><td>Nickname:</td><td><input name=\"nick\" maxlength=\"20\"></td></tr>"
        "<tr><td>Passwort:</td><td><input type=\"password\" name=\"passwort\"></td></tr>"
        "<tr><td>Passwort wiederholen:</td><td><input type=\"password\" "
        "name=\"passwort2\"></td></tr>"
        "</table><input type=\"submit\" value=\"Registrieren\"></form>");
}

// An empty result means the password is acceptable. Both limits are included: 5 characters are
// refused, 6 and 128 pass, 129 are refused. The size counts UTF-16 units, so an emoji usually
// counts as two. Registration and password change share this check.
QString passwordProblem(const QString& password, const QString& repeated) {
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength) {
        return QStringLiteral("Das Passwort muss 6 bis 128 Zeichen lang sein.");
    }
    if (password != repeated) {
        return QStringLiteral("Die beiden Passw\u00f6rter stimmen nicht \u00fcberein.");
    }
    return QString();
}

// The cost applies to hashes made from now on. Checking an old password takes the stored hash and
// no cost, so accounts hashed under the other setting can still be checked.
credentials::HashCost hashCost(const ServerConfig& config) {
    return config.fastPasswordHashing ? credentials::HashCost::Minimal
                                      : credentials::HashCost::Interactive;
}

// An empty result means the nickname is acceptable. A verdict added to the enum without a case
// here would also end in the empty string and so be let through.
QString nickProblem(const QString& nick) {
    switch (names::checkNickname(nick)) {
        case names::NickVerdict::TooShort: return QStringLiteral("Der Nickname ist zu kurz.");
        case names::NickVerdict::TooLong: return QStringLiteral("Der Nickname ist zu lang.");
        case names::NickVerdict::Forbidden:
            return QStringLiteral("Dieser Nickname ist nicht erlaubt.");
        case names::NickVerdict::Ok: break;
    }
    return QString();
}
}  // namespace

WebReply WebServer::startPage(const WebRequest&) {
    return htmlPage(
        QStringLiteral("Quorvix"),
        QStringLiteral("<p>Willkommen beim Quorvix-Entwicklungsserver. Melden Sie sich "
                       "mit VelmoraQX an, um zu chatten.</p>"
                       "<h2>Nickname registrieren</h2>"
                       "<p>Ein registrierter Nickname ist mit einem Passwort gesch\u00fctzt "
                       "und erh\u00e4lt ein Postfach.</p>") +
            registrationForm() + QStringLiteral("<p><a href=\"/hilfe/\">Hilfe</a></p>"));
}

// Checks run from cheap to costly: the form, then the store, then the limit per address, and only
// then the hash. A refused form therefore does not use up any of the address's registrations. The
// page itself is not ready on return; the reply carries offload and finish instead.
WebReply WebServer::registerAccount(const WebRequest& request) {
    if (!request.isPost()) {
        return startPage(request);
    }
    const QString nick = request.form.value(QStringLiteral("nick"));
    const QString password = request.form.value(QStringLiteral("passwort"));
    QString problem = nickProblem(nick);
    if (problem.isEmpty()) {
        problem = passwordProblem(password, request.form.value(QStringLiteral("passwort2")));
    }
    // An early answer for the common case only. The name can still be taken before the account is
    // created, so finishRegistration has to cope with that as well.
    if (problem.isEmpty() && store_->findAccount(nick)) {
        problem = QStringLiteral("Dieser Nickname ist bereits registriert.");
    }
    if (!problem.isEmpty()) {
        return registrationRefusal(problem, 400);
    }
    // Each registration costs a memory-hard hash, so one address gets only a few of them.
    const QString address = request.peer.toString();
    if (!registrations_.allows(address)) {
        return registrationRefusal(
            QStringLiteral("Von dieser Adresse wurden gerade zu viele Nicknames registriert. "
                           "Bitte versuchen Sie es sp\u00e4ter noch einmal."),
            429);
    }
    // Paired with the end call in finish, so a registration counts as under way for as long as its
    // hash is being computed. A return added between the two would leave it open.
    registrations_.begin(address);
    WebReply reply;
    const credentials::HashCost cost = hashCost(config_);
    // Works on copies alone and touches neither this object nor the store, so it can run apart
    // from them. All work on the store is left to finish, which receives the hash as its argument.
    reply.offload = [password, cost] {
        return QVariant(credentials::hashPassword(password, cost));
    };
    reply.finish = [this, nick, address](const QVariant& hash) {
        registrations_.end(address, true);
        return finishRegistration(nick, hash.toString());
    };
    return reply;
}

// Shows the form again below the message. Its fields are empty, so the nickname has to be typed
// again as well.
WebReply WebServer::registrationRefusal(const QString& problem, int status) {
    return htmlPage(QStringLiteral("Registrierung"),
                    QStringLiteral("<p class=\"hinweis\">%1</p>").arg(html::escape(problem)) +
                        registrationForm(),
                    status);
}

WebReply WebServer::finishRegistration(const QString& nick, const QString& hash) {
    // An empty hash means the hashing failed, and the short circuit keeps such an account from
    // being created. createAccount reports failure with 0. The status tells the two apart: 503 for
    // a missing hash, which may work later, and 400 for an account that could not be created.
    if (hash.isEmpty() || store_->createAccount(nick, hash, 0) == 0) {
        // Someone may have taken the nickname while the hash was being computed.
        return registrationRefusal(store_->findAccount(nick)
                                       ? QStringLiteral("Dieser Nickname ist bereits registriert.")
                                       : QStringLiteral("Die Registrierung ist fehlgeschlagen."),
                                   hash.isEmpty() ? 503 : 400);
    }
    return htmlPage(QStringLiteral("Registrierung"),
                    QStringLiteral("<p>Der Nickname %1 ist jetzt registriert. Melden Sie sich mit "
                                   "Ihrem Passwort im Chat an.</p>")
                        .arg(html::escape(nick)));
}

// Three outcomes for a valid session: guests are pointed to registration, a post with the action
// password goes to changePassword, and everything else shows the form without a notice.
WebReply WebServer::optionsPage(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> user = sessionUser(request, &refusal);
    if (!user) {
        return refusal;
    }
    if (user->accountId == 0) {
        return htmlPage(QStringLiteral("Einstellungen"),
                        QStringLiteral("<p>Einstellungen gibt es nur f\u00fcr registrierte "
                                       "Nicknames. <a href=\"/\">Jetzt registrieren</a></p>"));
    }
    if (request.isPost() &&
        request.form.value(QStringLiteral("action")) == QLatin1String("password")) {
        return changePassword(*user, request);
    }
    return optionsPageWith(request, QString());
}

// Like registerAccount, this splits the work: the old password is checked and the new one hashed
// in offload, and the store is written in finish. The new password's own rules are checked first,
// so a bad one costs no hashing.
WebReply WebServer::changePassword(const OnlineUser& user, const WebRequest& request) {
    const std::optional<Account> account = store_->accountById(user.accountId);
    const QString newPassword = request.form.value(QStringLiteral("neu"));
    const QString problem =
        passwordProblem(newPassword, request.form.value(QStringLiteral("neu2")));
    if (!problem.isEmpty() || !account) {
        return optionsPageWith(
            request, account ? problem : QStringLiteral("Das bisherige Passwort ist falsch."));
    }
    WebReply reply;
    const credentials::HashCost cost = hashCost(config_);
    // Everything needed is copied in, including the stored hash, so the store is not used in here.
    // The type of the result carries the outcome: a bool means the old password did not match, a
    // string is the new hash.
    reply.offload = [stored = account->passwordHash,
                     old = request.form.value(QStringLiteral("alt")), newPassword, cost] {
        if (!credentials::verifyPassword(stored, old)) {
            return QVariant(false);
        }
        return QVariant(credentials::hashPassword(newPassword, cost));
    };
    // The request is captured by value because the page is built only after this function has
    // returned, and the form needs its session ID again.
    reply.finish = [this, request, id = user.accountId](const QVariant& result) {
        QString notice = QStringLiteral("Das Passwort konnte nicht ge\u00e4ndert werden.");
        // Must come before the test for a valid result, since a bool is valid too and would
        // otherwise be turned into text and stored as a hash.
        if (result.typeId() == QMetaType::Bool) {
            notice = QStringLiteral("Das bisherige Passwort ist falsch.");
        } else if (result.isValid()) {
            // Empty when hashing failed; it is then not written, and the old password stays in
            // force.
            const QString hash = result.toString();
            notice = !hash.isEmpty() && store_->updatePasswordHash(id, hash)
                         ? QStringLiteral("Das Passwort wurde ge\u00e4ndert.")
                         : QStringLiteral("Das Passwort konnte nicht ge\u00e4ndert werden.");
        }
        return optionsPageWith(request, notice);
    };
    return reply;
}

// An empty notice leaves out the whole paragraph. The arg call belongs to the form text alone, not
// to the notice joined in front of it, so a percent sign in a notice is never taken for a
// placeholder. The hidden action field is what brings the post back to changePassword.
WebReply WebServer::optionsPageWith(const WebRequest& request, const QString& notice) {
    return htmlPage(
        QStringLiteral("Einstellungen"),
        (notice.isEmpty()
             ? QString()
             : QStringLiteral("<p class=\"hinweis\">%1</p>").arg(html::escape(notice))) +
            QStringLiteral(
                "<h2>Passwort \u00e4ndern</h2><form method=\"post\" action=\"/login/index.php\">"
                "%1<input type=\"hidden\" name=\"action\" value=\"password\"><table>"
                "<tr><td>Bisheriges Passwort:</td><td><input type=\"password\" "
                "name=\"alt\"></td></tr>"
                "<tr><td>Neues Passwort:</td><td><input type=\"password\" name=\"neu\"></td></tr>"
                "<tr><td>Wiederholen:</td><td><input type=\"password\" name=\"neu2\"></td></tr>"
                "</table><input type=\"submit\" value=\"\u00c4ndern\"></form>")
                .arg(hiddenSession(request)));
}

// Checks the session once for its three pages and hands them the viewer, so they must not be
// reached any other way. A missing or unknown value of show leads to the user list.
WebReply WebServer::infoPage(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> viewer = sessionUser(request, &refusal);
    if (!viewer) {
        return refusal;
    }
    const QString show = request.param(QStringLiteral("show"));
    if (show == QLatin1String("whois")) {
        return whoisProfilePage(*viewer, request);
    }
    if (show == QLatin1String("editprofil")) {
        return profileEditPage(*viewer, request);
    }
    return userListPage(*viewer, request);
}

WebReply WebServer::userListPage(const OnlineUser&, const WebRequest& request) {
    QString rows;
    for (const OnlineUser& user : chat_->onlineUsers()) {
        // The nickname appears twice in different forms: encoded for the URL and then escaped in
        // the link, only escaped in the visible text. The single arg call matters here: an encoded
        // nickname may contain %3A, and a chained call would take its first two characters for
        // placeholder %3.
        rows +=
            QStringLiteral(
                "<tr><td><a href=\"/info/index.php?show=whois&amp;user=%1&amp;SessionID=%2\">%3</a>"
                "</td><td>%4</td><td>%5</td></tr>")
                .arg(html::escape(html::encodeComponent(user.nick)), sid(request),
                     html::escape(user.nick), html::escape(user.rooms.join(QStringLiteral(", "))),
                     user.away ? QStringLiteral("abwesend") : QStringLiteral("da"));
    }
    return htmlPage(
        QStringLiteral("Benutzer im Chat"),
        QStringLiteral("<table><tr><th>Nickname</th><th>R\u00e4ume</th><th>Status</th></tr>"
                       "%1</table>")
            .arg(rows));
}

// Covers four cases: registered, online, both or neither, and only the last is a 404. Where both
// exist the account wins, so its spelling of the nickname and its stored level are shown; a guest
// has only the values from the chat.
WebReply WebServer::whoisProfilePage(const OnlineUser&, const WebRequest& request) {
    const QString nick = request.param(QStringLiteral("user"));
    const std::optional<Account> account = store_->findAccount(nick);
    const std::optional<OnlineUser> online = chat_->onlineUser(nick);
    if (!account && !online) {
        return htmlPage(
            QStringLiteral("Profil"),
            QStringLiteral("<p>%1 ist weder registriert noch im Chat.</p>").arg(html::escape(nick)),
            404);
    }
    // The check above guarantees that `online` has a value whenever `account` has none; the level
    // further down relies on it too.
    const QString shownNick = account ? account->nick : online->nick;
    // Escaping comes first. The other way round, the inserted line breaks would be escaped as well
    // and appear as text.
    const QString profile =
        account && !account->profile.isEmpty()
            ? html::escape(account->profile).replace(QLatin1Char('\n'), QStringLiteral("<br>"))
            : QStringLiteral("<i>Kein Profiltext.</i>");
    const int level = account ? account->serverLevel : online->serverLevel;
    return htmlPage(QStringLiteral("Profil von ") + shownNick,
                    QStringLiteral("<table><tr><td>Registriert</td><td>%1</td></tr>"
                                   "<tr><td>Online</td><td>%2</td></tr>"
                                   "<tr><td>Serverlevel</td><td>%3</td></tr></table><p>%4</p>")
                        .arg(account ? QStringLiteral("ja") : QStringLiteral("nein"),
                             online ? QStringLiteral("ja") : QStringLiteral("nein"),
                             serverLevelName(level), profile));
}

// Shows the form and also takes its post: the hidden field show brings the request back through
// infoPage to this function.
WebReply WebServer::profileEditPage(const OnlineUser& viewer, const WebRequest& request) {
    if (viewer.accountId == 0) {
        return htmlPage(QStringLiteral("Profil \u00e4ndern"),
                        QStringLiteral("<p>Nur registrierte Nicknames haben ein Profil.</p>"));
    }
    QString notice;
    if (request.isPost()) {
        // Cut by the server because the text area sets no limit of its own.
        const QString text = request.form.value(QStringLiteral("profil")).left(kMaxProfileLength);
        notice = store_->updateProfile(viewer.accountId, text)
                     ? QStringLiteral("<p class=\"hinweis\">Profil gespeichert.</p>")
                     : QStringLiteral("<p class=\"hinweis\">Speichern fehlgeschlagen.</p>");
    }
    // Read after the update, so the text area shows what is really stored: the shortened text
    // after a post that was too long, or the earlier profile when saving failed.
    const std::optional<Account> account = store_->accountById(viewer.accountId);
    return htmlPage(
        QStringLiteral("Profil \u00e4ndern"),
        notice +
            QStringLiteral("<form method=\"post\" action=\"/info/index.php\">%1"
                           "<input type=\"hidden\" name=\"show\" value=\"editprofil\">"
                           "<textarea name=\"profil\" rows=\"10\" cols=\"60\">%2</textarea><br>"
                           "<input type=\"submit\" value=\"Speichern\"></form>")
                .arg(hiddenSession(request), html::escape(account ? account->profile : QString())));
}

// Handles both reading and writing. A post is added before the list is read, so the writer sees it
// on the page that answers.
WebReply WebServer::forumPage(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> viewer = sessionUser(request, &refusal);
    if (!viewer) {
        return refusal;
    }
    // Trimmed before it is cut, so blanks at the edges do not use up the length. The 200 matches
    // the maxlength in the form below, which only the browser enforces.
    const QString subject = request.form.value(QStringLiteral("betreff")).trimmed().left(200);
    const QString text = request.form.value(QStringLiteral("text")).trimmed().left(kMaxPostLength);
    // A post with an empty subject or text, or with nothing but blanks in them, is passed over
    // without a message and the page is shown as usual.
    if (request.isPost() && !subject.isEmpty() && !text.isEmpty()) {
        // The time is stored as finished display text in the server's local time, not as a value
        // that could be sorted or converted later.
        store_->addForumPost(
            {viewer->nick, subject, text,
             QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
    }
    QString posts;
    for (const ForumPost& post : store_->latestForumPosts(kForumPageSize)) {
        posts +=
            QStringLiteral("<h3>%1</h3><p><small>%2, %3</small></p><p>%4</p>")
                .arg(html::escape(post.subject), html::escape(post.author),
                     html::escape(post.stamp),
                     html::escape(post.text).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    return htmlPage(
        QStringLiteral("Foren"),
        QStringLiteral("<form method=\"post\" action=\"/foren/\">%1"
                       "Betreff: <input name=\"betreff\" maxlength=\"200\"><br>"
                       "<textarea name=\"text\" rows=\"5\" cols=\"60\"></textarea><br>"
                       "<input type=\"submit\" value=\"Beitrag schreiben\"></form>%2")
            .arg(hiddenSession(request),
                 posts.isEmpty() ? QStringLiteral("<p>Noch keine Beitr\u00e4ge.</p>") : posts));
}

// Carries out a posted administrator command and returns the notice for the page; an empty string
// means nothing was done. adminPage also lets operators in, so the administrator level is tested
// here again and does not depend on whether the forms were shown.
QString WebServer::adminAction(const WebRequest& request, const OnlineUser& viewer) {
    const QString action = request.form.value(QStringLiteral("action"));
    if (!request.isPost() || !serverlevel::isAdmin(viewer.serverLevel)) {
        return QString();
    }
    if (action == QLatin1String("announce")) {
        const QString text = request.form.value(QStringLiteral("text")).trimmed();
        if (text.isEmpty()) {
            return QString();
        }
        // simplified turns line breaks and runs of blanks into single spaces, so the announcement
        // is always one line.
        chat_->announce(viewer.nick, text.simplified());
        return QStringLiteral("Nachricht gesendet.");
    }
    if (action != QLatin1String("level")) {
        return QString();
    }
    const std::optional<Account> account =
        store_->findAccount(request.form.value(QStringLiteral("nick")));
    bool ok = false;
    // Without `ok`, text such as 9x or an empty field would pass as level 0 and take the account's
    // rights away.
    const int level = request.form.value(QStringLiteral("level")).toInt(&ok);
    // The order of the conditions matters: the store is written only after the account, the number
    // and its range have all been accepted. One message covers every failure, a failed write
    // included.
    if (!account || !ok || !serverlevel::isValid(level) ||
        !store_->updateServerLevel(account->id, level)) {
        return QStringLiteral("Nur registrierte Nicknames und Level 0 bis 9.");
    }
    // The store comes first, so the chat is never told of a level that was not saved. The stored
    // spelling of the nickname is used, not the one typed into the form.
    chat_->applyServerLevel(account->nick, level);
    return QStringLiteral("Serverlevel von %1 ist jetzt %2.").arg(account->nick).arg(level);
}

namespace {

// The administrator's two forms; operators below that level only see who is online.
QString adminForms(const QString& sessionField) {
    return QStringLiteral(
               "<h2>Wichtige Nachricht an alle</h2><form method=\"post\" "
               "action=\"/admin/sidlogin.php\">%1"
               "<input type=\"hidden\" name=\"action\" value=\"announce\"><input name=\"text\" "
               "size=\"60\">"
               "<input type=\"submit\" value=\"Senden\"></form>"
               "<h2>Serverlevel setzen</h2><form method=\"post\" action=\"/admin/sidlogin.php\">%1"
               "<input type=\"hidden\" name=\"action\" value=\"level\">Nickname: <input "
               "name=\"nick\"> "
               "Level: <input name=\"level\" size=\"2\"><input type=\"submit\" "
               "value=\"Setzen\"></form>")
        .arg(sessionField);
}

}  // namespace

// Access has two steps: operators may open the page, and only administrators get the forms and can
// have commands carried out.
WebReply WebServer::adminPage(const WebRequest& request) {
    WebReply refusal;
    const std::optional<OnlineUser> viewer = sessionUser(request, &refusal);
    if (!viewer) {
        return refusal;
    }
    if (!serverlevel::isOperator(viewer->serverLevel)) {
        return htmlPage(QStringLiteral("Administration"),
                        QStringLiteral("<p class=\"hinweis\">Keine Berechtigung.</p>"), 403);
    }
    // Runs before the list is built, so the table reflects the state after the command.
    const QString notice = adminAction(request, *viewer);
    QString rows;
    for (const OnlineUser& user : chat_->onlineUsers()) {
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(html::escape(user.nick), serverLevelName(user.serverLevel));
    }
    const QString forms =
        serverlevel::isAdmin(viewer->serverLevel) ? adminForms(hiddenSession(request)) : QString();
    return htmlPage(
        QStringLiteral("Administration"),
        (notice.isEmpty()
             ? QString()
             : QStringLiteral("<p class=\"hinweis\">%1</p>").arg(html::escape(notice))) +
            QStringLiteral("<table><tr><th>Benutzer</th><th>Serverlevel</th></tr>%1</table>%2")
                .arg(rows, forms));
}

// Ignores the request and asks for no session, so it also opens from the start page, before anyone
// has logged in.
WebReply WebServer::helpPage(const WebRequest&) {
    return htmlPage(
        QStringLiteral("Hilfe"),
        QStringLiteral(
            "<p>Befehle im Raum: <code>/join Raum</code>, <code>/msg Nick Text</code>, "
            "<code>/me Text</code>, <code>/whois Nick</code>, <code>/ignore Nick</code>.</p>"
            "<p>Operatoren: <code>/op</code>, <code>/kick</code>, <code>/ban</code>, "
            "<code>/mute</code>, <code>/deban Adresse</code>, <code>/banlist</code>.</p>"
            "<p>Wer einen Raum als Erster betritt, ist dort Raumadministrator.</p>"));
}

// Fixed text without a session check. The link opens a new window, so the page that holds the
// advertisement stays where it is.
WebReply WebServer::adsPage(const WebRequest&) {
    return htmlPage(QStringLiteral("VelmoraQX"),
                    QStringLiteral("<p><b>Quorvix</b> - chatten, wo die Freunde sind. "
                                   "<a href=\"/hilfe/\" target=\"_blank\">Mehr erfahren</a></p>"));
}
