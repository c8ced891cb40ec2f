#pragma once

#include "lang/modmlang.h"

#include <QMap>
#include <QSet>
#include <QStringList>

// A window for packs: knows a fixed set of control names (any letter case), records what was
// set on them and which unknown names were asked for.
class FakeLangTarget : public ILangTarget {
public:
    explicit FakeLangTarget(QString name = QStringLiteral("frmMain"),
                            QStringList controls = {QStringLiteral("lblFriends"),
                                                    QStringLiteral("mnuX(3)"),
                                                    QStringLiteral("cmdAddFriend")})
        : name_(std::move(name)) {
        for (const QString& c : controls) known_.insert(c.toLower());
    }

    QString langWindowName() const override { return name_; }
    void setLangCaption(const QString& text) override { caption = text; }
    void setLangControlCaption(const QString& control, const QString& text) override {
        if (known_.contains(control.toLower())) {
            captions[control.toLower()] = text;
        } else {
            unknown << control;
        }
    }
    void setLangControlToolTip(const QString& control, const QString& text) override {
        if (known_.contains(control.toLower())) toolTips[control.toLower()] = text;
    }

    bool untouched() const { return caption.isNull() && captions.isEmpty() && toolTips.isEmpty(); }

    QString caption;
    QMap<QString, QString> captions;  // by lower-case name
    QMap<QString, QString> toolTips;
    QStringList unknown;

private:
    QString name_;
    QSet<QString> known_;
};
