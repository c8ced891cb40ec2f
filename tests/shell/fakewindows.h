/*
 * Replaces the session's windows with objects that record what is done to them. The code under
 * test asks FakeFactory for a window, calls it through its interface, and the calls made on
 * different windows end up in one Journal in the order they happened. Some settings, such as
 * placement, the friend list and the kick menus, are not journaled but kept in public members for
 * tests to read or preset. The fakes hold the journal by reference, so it has to be created before
 * the factory and outlive it.
 */
#pragma once

#include "session/windowinterfaces.h"

#include <QStringList>

#include <memory>
#include <vector>

// Window fakes that write every operation called on them into one shared journal, as
// "channel(Room).AddUserMessage(User|Text)", so a test compares a whole sequence at once.
struct Journal {
    QStringList lines;
    // Without arguments the parentheses stay empty, as in "rooms.showWindow()".
    void add(const QString& who, const QString& op, const QStringList& args = {}) {
        lines << who + QLatin1Char('.') + op + QLatin1Char('(') + args.join(QLatin1Char('|')) +
                     QLatin1Char(')');
    }
    // Hands over the lines so far and starts afresh, so the next call returns only what happened
    // since. Tests use this to drop the lines of their preparation.
    QStringList take() {
        QStringList out = lines;
        lines.clear();
        return out;
    }
};

// Placement shared by every fake child window.
template <class Base>
class FakeChild : public Base {
public:
    // The name given here becomes the prefix of this window's lines and tells windows of the same
    // kind apart.
    FakeChild(Journal& journal, QString who) : journal_(journal), who_(std::move(who)) {}
    QString caption() const override { return captionText; }
    void focusWindow() override { journal_.add(who_, QStringLiteral("focusWindow")); }
    QRect placement() const override { return rect; }
    // Stored without a journal line, so moving a window does not disturb a compared sequence;
    // placement() then returns the same rectangle.
    void setPlacement(const QRect& r) override { rect = r; }
    bool isNormalState() const override { return normal; }

    // Only FakeChannel fills this in; dialogs and whois windows have an empty caption until a test
    // sets one.
    QString captionText;
    QRect rect{0, 0, 100, 100};
    // Nothing here changes it; a test sets it to false to have isNormalState() report otherwise.
    bool normal = true;

protected:
    Journal& journal_;
    QString who_;
};

class FakeChannel : public FakeChild<IChannelWindow> {
public:
    FakeChannel(Journal& j, const QString& room)
        : FakeChild(j, QStringLiteral("channel(") + room + QLatin1Char(')')), room_(room) {
        // Set in the body because a base class member cannot appear in this constructor's
        // initialiser list.
        captionText = room;
    }
    QString MyChannel() const override { return room_; }
    void AddUserMessage(const QString& u, const QString& t) override {
        add("AddUserMessage", {u, t});
    }
    void AddJoinMessage(const QString& u) override { add("AddJoinMessage", {u}); }
    void AddLeaveMessage(const QString& u) override { add("AddLeaveMessage", {u}); }
    void AddWarningMessage(const QString& t) override { add("AddWarningMessage", {t}); }
    void AddImportantMessage(const QString& u, const QString& m) override {
        add("AddImportantMessage", {u, m});
    }
    // The level is written in decimal, so the arguments "Anna", "Bert" and 2 end the line with
    // "UserLevelChanged(Anna|Bert|2)".
    void UserLevelChanged(const QString& u, const QString& o, qint16 l) override {
        add("UserLevelChanged", {u, o, QString::number(l)});
    }
    void DisplayUserList(qint16 c, const QString& l) override {
        add("DisplayUserList", {QString::number(c), l});
    }
    void ShowBanlist(const QString& l) override { add("ShowBanlist", {l}); }
    void ProcessUserMenuAction(const QString& a, const QString& p) override {
        add("ProcessUserMenuAction", {a, p});
    }
    void ShowWordInfo() override { add("ShowWordInfo", {}); }
    // Only journals the call. The object is not destroyed and stays in FakeFactory::children, so
    // pointers to it remain valid afterwards.
    void Unload() override { add("Unload", {}); }

private:
    // Lets the methods above pass plain literals; it adds this channel's prefix and converts the
    // name from Latin-1.
    void add(const char* op, const QStringList& args) {
        journal_.add(who_, QString::fromLatin1(op), args);
    }
    QString room_;
};

class FakeDialog : public FakeChild<IDialogWindow> {
public:
    FakeDialog(Journal& j, const QString& nick)
        : FakeChild(j, QStringLiteral("dialog(") + nick + QLatin1Char(')')) {}
    void AddUserMessage(const QString& u, const QString& t) override {
        journal_.add(who_, QStringLiteral("AddUserMessage"), {u, t});
    }
    void AddWarningMessage(const QString& t) override {
        journal_.add(who_, QStringLiteral("AddWarningMessage"), {t});
    }
    void AddImportantMessage(const QString& u, const QString& m) override {
        journal_.add(who_, QStringLiteral("AddImportantMessage"), {u, m});
    }
    // Flags are written as 1 and 0: offline but not away for Anna gives
    // "dialog(Anna).SetUserState(1|0)".
    void SetUserState(bool offline, bool away) override {
        journal_.add(who_, QStringLiteral("SetUserState"),
                     {QString::number(offline), QString::number(away)});
    }
};

class FakeWhois : public FakeChild<IWhoisWindow> {
public:
    FakeWhois(Journal& j, const QString& nick)
        : FakeChild(j, QStringLiteral("whois(") + nick + QLatin1Char(')')) {}
    // Writes eleven fields in this fixed order, which expected lines must follow. An empty field
    // still keeps its place between two bars, so later fields do not shift.
    void ShowData(const WhoisData& d) override {
        journal_.add(
            who_, QStringLiteral("ShowData"),
            {d.User, d.Tag, d.IPAdress, QString::number(d.Idle), d.Client, QString::number(d.Away),
             QString::number(d.Registered), QString::number(d.ServerLevel),
             QString::number(d.IsIgnored), QString::number(d.IgnoresYou), d.Channels});
    }
    void UserIsOffline() override { journal_.add(who_, QStringLiteral("UserIsOffline")); }
    void RefreshData(bool profile) override {
        journal_.add(who_, QStringLiteral("RefreshData"), {QString::number(profile)});
    }
};

// Not a FakeChild: there is one per factory, under the fixed name "rooms", and it has no
// placement.
class FakeRoomList : public IRoomListWindow {
public:
    explicit FakeRoomList(Journal& j) : journal_(j) {}
    bool isShown() const override { return shown; }
    void showWindow() override {
        // From here on isShown() answers true. Nothing in the fake turns it back, so a test that
        // needs a hidden list again resets shown itself.
        shown = true;
        journal_.add(QStringLiteral("rooms"), QStringLiteral("showWindow"));
    }
    void DisplayChannels() override {
        journal_.add(QStringLiteral("rooms"), QStringLiteral("DisplayChannels"));
    }
    void DisplayChannelUsers() override {
        journal_.add(QStringLiteral("rooms"), QStringLiteral("DisplayChannelUsers"));
    }
    bool shown = false;

private:
    Journal& journal_;
};

// All instances write under the same name "wordinfo", so the journal shows the word asked for but
// not which window received it.
class FakeWordInfo : public IWordInfoWindow {
public:
    explicit FakeWordInfo(Journal& j) : journal_(j) {}
    void InitWithoutData(const QString& w) override {
        journal_.add(QStringLiteral("wordinfo"), QStringLiteral("InitWithoutData"), {w});
    }

private:
    Journal& journal_;
};

class FakeMain : public IMainView {
public:
    explicit FakeMain(Journal& j) : journal_(j) {}
    void showWindow() override {
        journal_.add(QStringLiteral("main"), QStringLiteral("showWindow"));
    }
    // Replaces the whole list and leaves no journal line; tests read friendList instead.
    void setFriends(const QStringList& n) override { friendList = n; }
    void AddLogEntry(const QString& t) override {
        journal_.add(QStringLiteral("main"), QStringLiteral("AddLogEntry"), {t});
    }
    void setServerKickMenus(bool a, bool b) override {
        srvKick = a;
        brutal = b;
    }
    QStringList friendList;
    // Both start as true, so a call that switches the menus off is visible as a change.
    bool srvKick = true, brutal = true;

private:
    Journal& journal_;
};

// Creates fakes, keeps them, journals every creation. Registered windows stay owned here.
class FakeFactory : public IWindowFactory {
public:
    explicit FakeFactory(Journal& j) : journal(j), rooms(j), main(j) {}

    IChannelWindow* createChannelWindow(const QString& room) override {
        // Journaled before the window exists, so the creation line comes ahead of anything the new
        // window writes.
        journal.add(QStringLiteral("factory"), QStringLiteral("createChannelWindow"), {room});
        return keep(new FakeChannel(journal, room));
    }
    IDialogWindow* createDialogWindow(const QString& nick) override {
        journal.add(QStringLiteral("factory"), QStringLiteral("createDialogWindow"), {nick});
        return keep(new FakeDialog(journal, nick));
    }
    IWhoisWindow* createWhoisWindow(const QString& nick) override {
        journal.add(QStringLiteral("factory"), QStringLiteral("createWhoisWindow"), {nick});
        return keep(new FakeWhois(journal, nick));
    }
    IWordInfoWindow* createWordInfoWindow() override {
        journal.add(QStringLiteral("factory"), QStringLiteral("createWordInfoWindow"));
        // Each call adds another window; an open one is not reused. They are kept apart from
        // children so that they can be counted.
        wordInfos.push_back(std::make_unique<FakeWordInfo>(journal));
        return wordInfos.back().get();
    }
    // Counts the windows created and still held, so the number falls only if a test removes
    // entries from wordInfos.
    int openWordInfoWindows() const override { return int(wordInfos.size()); }
    // The flag is ignored: the list is a member and exists as long as the factory.
    IRoomListWindow* roomListWindow(bool) override { return &rooms; }
    // With mainLoaded set to false, mainWindow(false) returns null, as if the main window were not
    // there, while mainWindow(true) still returns it. Asking with true does not change mainLoaded.
    IMainView* mainWindow(bool create) override { return (create || mainLoaded) ? &main : nullptr; }

    Journal& journal;
    FakeRoomList rooms;
    FakeMain main;
    bool mainLoaded = true;
    std::vector<std::unique_ptr<IChildWindow>> children;
    std::vector<std::unique_ptr<FakeWordInfo>> wordInfos;

private:
    template <class W>
    W* keep(W* w) {
        // The vector takes ownership, and the caller gets a plain pointer that stays valid while
        // the entry remains, even when the vector grows. W must derive from IChildWindow.
        children.emplace_back(w);
        return w;
    }
};
