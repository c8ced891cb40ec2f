#pragma once

#include "conversation/linestore.h"
#include "conversation/rtfwriter.h"

#include <QByteArray>

// The file a writer stands for, while it has let go of nothing.
inline QByteArray WholeFile(const rtf::AppendingWriter& writer) {
    return writer.header() + writer.body().join() + rtf::AppendingWriter::trailer();
}

// The RTF of the whole store written in one go: what a log file must hold, however the saves
// that made it were split up.
inline QByteArray SavedRtf(const LineStore& lines) {
    rtf::AppendingWriter writer;
    writer.update(lines);
    return WholeFile(writer);
}
