#pragma once

#include "fakewindows.h"
#include "protocol/clsquorvix.h"
#include "session/frmruvadov.h"
#include "session/logincontroller.h"
#include "support/fakechatsocket.h"
#include "support/programfolder.h"

// The real session form and login controller on a fake socket, with fake windows.
class SessionTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        socket = new FakeChatSocket;
        ruvadov = std::make_unique<frmRuvadov>(socket);
        client = ruvadov->Quorvix();
        login = std::make_unique<LoginController>(client);
        ruvadov->attachWindows(&factory, login.get());
        login->Load();
        login->showWindow();
    }
    void TearDown() override {
        login.reset();
        ruvadov.reset();
        ProgramFolderTest::TearDown();
    }

    SessionContext& session() { return ruvadov->session(); }

    // A complete login without password as `nick`; the journal is emptied afterwards.
    void logIn(const QString& nick) {
        client->Login(QStringLiteral("127.0.0.1"), 43985, nick, QString());
        socket->acceptConnection();
        socket->serverSendLine(QStringLiteral("&"));
        socket->serverSendLine(QStringLiteral("@1000"));
        socket->serverSendLine(QStringLiteral("]") + nick + QStringLiteral("#x#1"));
        socket->takeSentLines();
        journal.take();
    }

    Journal journal;
    FakeFactory factory{journal};
    FakeChatSocket* socket = nullptr;  // owned by the session form
    std::unique_ptr<frmRuvadov> ruvadov;
    clsQuorvix* client = nullptr;
    std::unique_ptr<LoginController> login;
};
