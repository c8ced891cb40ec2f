// vqx-lngpack: turns a language pack source (see langsource.cpp) into a binary ".lng" pack,
// or prints a pack back as source.
//
//   vqx-lngpack SOURCE.lngsrc OUTPUT.lng
//   vqx-lngpack --dump PACK.lng
#include "lang/langpack.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Exit code 2 marks a wrong command line, while fail gives 1 for a file that could not be read,
// built or written.
int usage() {
    std::fputs("usage: vqx-lngpack SOURCE OUTPUT.lng\n       vqx-lngpack --dump PACK.lng\n",
               stderr);
    return 2;
}

int fail(const QString& message) {
    std::fprintf(stderr, "vqx-lngpack: %s\n", qPrintable(message));
    return 1;
}

// The counterpart of unescape in langsource.cpp. Backslashes are doubled first, or those put in
// for line breaks and tabs would be doubled too.
QString escape(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
    // The parser trims values, so a blank at either end must be written as "\s" to survive. A text
    // of one blank is caught by the first test and no longer ends in a blank for the second.
    if (out.startsWith(QLatin1Char(' '))) out.replace(0, 1, QStringLiteral("\\s"));
    if (out.endsWith(QLatin1Char(' '))) out.replace(out.size() - 1, 1, QStringLiteral("\\s"));
    return out;
}

int dump(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    }
    const std::optional<langpack::Pack> pack = langpack::readPack(file);
    if (!pack) {
        return fail(QStringLiteral("%1 is not a version 3 language pack").arg(path));
    }
    // No Version line is printed: readPack accepts version 3 alone, which parseSource also takes
    // as the default.
    QTextStream out(stdout);
    for (const langpack::Section& s : pack->sections) {
        out << '[' << s.windowKey << "]\nCaption=" << escape(s.caption) << '\n';
        for (const langpack::Control& c : s.controls) {
            out << "Control." << c.lookupName() << '=' << escape(c.caption) << '\n';
            out << "ToolTip." << c.lookupName() << '=' << escape(c.toolTip) << '\n';
        }
        for (const auto& [key, text] : s.strings) {
            out << "String." << key << '=' << escape(text) << '\n';
        }
    }
    return 0;
}

// Parses and encodes in memory before the output is opened, so a mistake in the source leaves an
// existing pack as it was.
int build(const QString& sourcePath, const QString& outputPath) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot open %1: %2").arg(sourcePath, source.errorString()));
    }
    QString error;
    const std::optional<langpack::Pack> pack =
        langpack::parseSource(QString::fromUtf8(source.readAll()), &error);
    if (!pack) {
        return fail(sourcePath + QStringLiteral(": ") + error);
    }
    const std::optional<QByteArray> bytes = langpack::write(*pack, &error);
    if (!bytes) {
        return fail(sourcePath + QStringLiteral(": ") + error);
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write does
    // not leave half a pack under the output name.
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly) || output.write(*bytes) != bytes->size() ||
        !output.commit()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, output.errorString()));
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("--dump")) {
        return dump(args.at(1));
    }
    // A first argument that starts with "-" is not taken as a source, so a mistyped option ends in
    // the usage text.
    if (args.size() == 2 && !args.at(0).startsWith(QLatin1Char('-'))) {
        return build(args.at(0), args.at(1));
    }
    return usage();
}
