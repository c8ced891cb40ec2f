/*
 * Builds a small dialog with a banner picture, a line of rich text carrying the version and an OK
 * button, then blocks until the user closes it.
 */
#include "mainwindow/aboutbox.h"

#include "buildsettings.h"
#include "widgets/icons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void ShowAboutBox(QWidget* parent) {
    // The dialog lives on the stack and owns the widgets created below, so all of them go when
    // exec() has returned.
    QDialog box(parent);
    box.setWindowTitle(QStringLiteral("Info"));
    box.setAccessibleName(QStringLiteral("Info"));
    auto* layout = new QVBoxLayout(&box);
    auto* picture = new QLabel(&box);
    // parent must not be null: its pixel ratio is read here.
    picture->setPixmap(LoginBanner(QSize(350, 120), parent->devicePixelRatioF()));
    layout->addWidget(picture);
    auto* text = new QLabel(QStringLiteral("<b>VelmoraQX %1</b><br>der velmorisch komfortable "
                                           "Quorvix-Chat-Client<br><br>Programmierung und "
                                           "Gestaltung: das VelmoraQX-Team")
                                .arg(QString::fromLatin1(buildsettings::kVersionText)),
                            &box);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    box.exec();
}
