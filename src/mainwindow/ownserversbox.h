#pragma once

#include "app/ownservers.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The user's own chat servers on the "Allgemein / Login" page: the list, and caption, host,
// port and "Verschlüsselt (TLS)" for a new entry. Every change is stored at once; the login
// window lists the entries after its fixed ones the next time it shows.
class OwnServersBox : public QWidget {
    Q_OBJECT
public:
    explicit OwnServersBox(QWidget* parent = nullptr);

private:
    void addServer();
    void removeServer();
    void fillList();

    QList<OwnServer> servers_;
    QListWidget* lstOwnServers_;
    QLineEdit* txtServerCaption_;
    QLineEdit* txtServerHost_;
    QLineEdit* txtServerPort_;
    QCheckBox* chkServerTls_;
    QPushButton* cmdAddServer_;
    QPushButton* cmdRemoveServer_;
};
