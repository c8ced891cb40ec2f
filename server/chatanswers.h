#pragma once

#include "chatview.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the chat answers are made of, apart from the sockets that carry them.
namespace answers {

// The entries of the room list answer within `budget` characters (one byte each on the
// wire), counting the code and each entry's separator. The client takes the list as one line
// and replaces its whole list with each answer, so the list cannot be split over several
// lines. When all rooms do not fit, the busiest rooms are listed (still in the given order):
// they are what a visitor looks for.
QStringList roomListEntries(const QList<RoomSummary>& rooms, qsizetype budget);

// A user's address as a whois shows it: whole to the user and to operators, otherwise with
// its last part hidden ("192.168.1.*"); "*" when it has no such part.
QString addressShownTo(const QString& address, bool seesWhole);

}  // namespace answers
