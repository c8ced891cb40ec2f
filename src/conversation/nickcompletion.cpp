/*
 * Completes the word before the caret to a nickname and lets repeated calls step through the
 * matches. complete() either continues a running cycle or starts a new one: it cuts the line into
 * before_, the prefix and after_, gathers the sorted candidates and hands the first to apply().
 * apply() rebuilds the whole line from these parts and keeps the result in last_, which the next
 * call compares with its input.
 */
#include "conversation/nickcompletion.h"

#include <algorithm>

namespace {

int wordStart(const QString& text, int caret) {
    int start = caret;
    while (start > 0 && !text.at(start - 1).isSpace()) {
        --start;
    }
    return start;
}

QStringList candidatesFor(const QString& prefix, const QStringList& users) {
    QStringList found;
    for (const QString& user : users) {
        if (!user.isEmpty() && user.startsWith(prefix, Qt::CaseInsensitive) &&
            !found.contains(user)) {
            found << user;
        }
    }
    // Stable, so names that differ only in case keep the order of the user list.
    std::stable_sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return found;
}

}  // namespace

bool NickCompleter::hasWordBefore(const QString& text, int caret) {
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    return wordStart(text, caret) < caret;
}

NickCompleter::Edit NickCompleter::complete(const QString& text, int caret,
                                            const QStringList& users) {
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    // The cycle goes on only from exactly the line and caret handed out last; a lone candidate has
    // nothing to cycle to.
    if (cycling_ && text == last_.text && caret == last_.caret && candidates_.size() > 1) {
        index_ = (index_ + 1) % candidates_.size();
        return apply(candidates_.at(index_));
    }
    cycling_ = false;
    const int start = wordStart(text, caret);
    const QString prefix = text.mid(start, caret - start);
    if (prefix.isEmpty()) {
        return {text, caret, false};
    }
    candidates_ = candidatesFor(prefix, users);
    if (candidates_.isEmpty()) {
        return {text, caret, false};
    }
    before_ = text.left(start);
    after_ = text.mid(caret);
    index_ = 0;
    cycling_ = true;
    return apply(candidates_.first());
}

NickCompleter::Edit NickCompleter::apply(const QString& nick) {
    QString inserted = nick;
    if (before_.isEmpty()) {
        inserted += QStringLiteral(": ");
    } else if (after_.isEmpty() || !after_.at(0).isSpace()) {
        inserted += QLatin1Char(' ');
    }
    // With "hi an", caret 5 and the candidate "anna", before_ is "hi ", so the line becomes "hi
    // anna " with the caret at 8.
    last_.text = before_ + inserted + after_;
    last_.caret = static_cast<int>(before_.size() + inserted.size());
    last_.changed = true;
    return last_;
}
