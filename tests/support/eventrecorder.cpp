#include "support/eventrecorder.h"

#include "protocol/clsquorvix.h"

namespace {
QString b(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString n(qint64 v) {
    return QString::number(v);
}
}  // namespace

void EventRecorder::add(const char* name, const QStringList& args) {
    events << QLatin1String(name) + QLatin1Char('(') + args.join(QLatin1Char('|')) +
                  QLatin1Char(')');
}

QStringList EventRecorder::take() {
    QStringList out;
    out.swap(events);
    return out;
}

EventRecorder::EventRecorder(clsQuorvix* c, bool withRawLines) : QObject(c) {
    using Q = clsQuorvix;
    using S = const QString&;
    connect(c, &Q::LoginProgress, this, [this](qint16 p, qint16 m) {
        add("LoginProgress", {n(p), n(m)});
    });
    connect(c, &Q::LoginError, this, [this](qint16 code) { add("LoginError", {n(code)}); });
    connect(c, &Q::ConnectionError, this, [this](qint16 num, S d) {
        add("ConnectionError", {n(num), d});
    });
    connect(c, &Q::LoggedIn, this, [this] { add("LoggedIn", {}); });
    connect(c, &Q::LoggedOut, this, [this] { add("LoggedOut", {}); });
    connect(c, &Q::FloodprotectionTriggered, this, [this] { add("FloodprotectionTriggered", {}); });
    connect(c, &Q::ChannelJoined, this, [this](S a, S u) { add("ChannelJoined", {a, u}); });
    connect(c, &Q::ChannelLeft, this, [this](S a, S u) { add("ChannelLeft", {a, u}); });
    connect(c, &Q::ChannelHidden, this, [this](S a, S u, bool h) {
        add("ChannelHidden", {a, u, b(h)});
    });
    connect(c, &Q::ChannelUserLevelChanged, this, [this](S a, S u, S o, qint16 l) {
        add("ChannelUserLevelChanged", {a, u, o, n(l)});
    });
    connect(c, &Q::ChannelKicked, this, [this](S a, S u, S o) { add("ChannelKicked", {a, u, o}); });
    connect(c, &Q::ChannelMuted, this, [this](S a, S u, S o) { add("ChannelMuted", {a, u, o}); });
    connect(c, &Q::ChannelDeMuted, this, [this](S a, S u, S o) {
        add("ChannelDeMuted", {a, u, o});
    });
    connect(c, &Q::ChannelBanned, this, [this](S a, S u, S o, S ip) {
        add("ChannelBanned", {a, u, o, ip});
    });
    connect(c, &Q::ChannelIPDebanned, this, [this](S a, S ip, S o) {
        add("ChannelIPDebanned", {a, ip, o});
    });
    connect(c, &Q::ChannelMessage, this, [this](S a, S u, S t) {
        add("ChannelMessage", {a, u, t});
    });
    connect(c, &Q::ChannelJoinFailed, this, [this](S a, qint16 code) {
        add("ChannelJoinFailed", {a, n(code)});
    });
    connect(c, &Q::ChannelJoinUserList, this, [this](S a, qint16 k, S l) {
        add("ChannelJoinUserList", {a, n(k), l});
    });
    connect(c, &Q::ChannelJoinInformation, this, [this](S a, S t, S h) {
        add("ChannelJoinInformation", {a, t, h});
    });
    connect(c, &Q::ChannelUserList, this, [this](S a, qint16 k, S l) {
        add("ChannelUserList", {a, n(k), l});
    });
    connect(c, &Q::BanList, this, [this](S a, S l) { add("BanList", {a, l}); });
    connect(c, &Q::NotInChannel, this, [this](S a) { add("NotInChannel", {a}); });
    connect(c, &Q::UserIsOffline, this, [this](S u, S s) { add("UserIsOffline", {u, s}); });
    connect(c, &Q::UserIsAway, this, [this](S u, S s) { add("UserIsAway", {u, s}); });
    connect(c, &Q::PrivateMessageReceived, this, [this](S u, S t) {
        add("PrivateMessageReceived", {u, t});
    });
    connect(c, &Q::PrivateMessageDelivered, this, [this](S u, S t) {
        add("PrivateMessageDelivered", {u, t});
    });
    connect(c, &Q::WhoIsInfo, this,
            [this](S u, S tag, S ip, qint32 idle, S client, bool away, bool reg, qint16 level,
                   bool ign, bool ignYou, S chans) {
                add("WhoIsInfo", {u, tag, ip, n(idle), client, b(away), b(reg), n(level), b(ign),
                                  b(ignYou), chans});
            });
    connect(c, &Q::UserIgnored, this, [this](S u, S t) { add("UserIgnored", {u, t}); });
    connect(c, &Q::UserUnIgnored, this, [this](S u, S t) { add("UserUnIgnored", {u, t}); });
    connect(c, &Q::ChannelList, this, [this](S l) { add("ChannelList", {l}); });
    connect(c, &Q::EchoReceived, this, [this](S t) { add("Echo", {t}); });
    connect(c, &Q::ServerInfo, this, [this](S t) { add("ServerInfo", {t}); });
    connect(c, &Q::ServerTime, this, [this](qint32 t) { add("ServerTime", {n(t)}); });
    connect(c, &Q::UserCount, this, [this](qint32 u) { add("UserCount", {n(u)}); });
    connect(c, &Q::SrvKicked, this, [this](S o, qint16 l) { add("SrvKicked", {o, n(l)}); });
    connect(c, &Q::ImportantMessage, this, [this](S u, S m) { add("ImportantMessage", {u, m}); });
    connect(c, &Q::FriendsList, this, [this](S l) { add("FriendsList", {l}); });
    connect(c, &Q::FriendLoggedIn, this, [this](S u) { add("FriendLoggedIn", {u}); });
    connect(c, &Q::FriendLoggedOut, this, [this](S u) { add("FriendLoggedOut", {u}); });
    connect(c, &Q::ServerLevelChanged, this,
            [this](qint16 l) { add("ServerLevelChanged", {n(l)}); });
    if (withRawLines) {
        connect(c, &Q::DataReceived, this, [this](S d) { add("DataReceived", {d}); });
        connect(c, &Q::DataSent, this, [this](S d) { add("DataSent", {d}); });
    }
}
