/*
 * Converts between the rich-text model and plain text, and tidies runs. plainText and
 * RichTextFromPlain nearly undo each other, except that forced line breaks come back as separate
 * paragraphs.
 */
#include "books/core/richtext.h"

#include <QStringList>

namespace sora {

QString RichParagraph::text() const {
    QString s;
    for (const RichRun& r : runs)
        s += r.text;
    return s;
}

QString RichText::plainText() const {
    QStringList lines;
    for (const RichParagraph& p : paragraphs) {
        QString t = p.text();
        t.replace(QChar::LineSeparator, QLatin1Char('\n'));
        lines.append(t);
    }
    return lines.join(QLatin1Char('\n'));
}

bool RichText::isEmpty() const {
    for (const RichParagraph& p : paragraphs)
        for (const RichRun& r : p.runs)
            if (!r.text.isEmpty())
                return false;
    return true;
}

RichText RichTextFromPlain(const QString& text, const QString& face, int halfPoints) {
    QString t = text;
    // CR LF is replaced first; replacing lone CRs first would turn every CR LF into two line ends
    // and an extra empty paragraph.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Empty input splits into one empty line, which this drops, so no paragraphs result; "a\n\nb"
    // still gives three paragraphs.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    RichText doc;
    for (const QString& line : lines) {
        RichParagraph p;
        RichRun r;
        r.text = line;
        r.face = face;
        r.halfPoints = halfPoints;
        p.runs.append(r);
        doc.paragraphs.append(p);
    }
    return doc;
}

void MergeRuns(RichParagraph& paragraph) {
    QVector<RichRun> merged;
    for (const RichRun& r : paragraph.runs) {
        if (r.text.isEmpty())
            continue;
        // Example: runs "ab" bold, "" plain and "c" bold merge into one bold run "abc", because
        // the empty run is dropped before styles are compared.
        if (!merged.isEmpty() && merged.last().sameStyle(r))
            merged.last().text += r.text;
        else
            merged.append(r);
    }
    // An empty paragraph keeps the style of its first run: it sets the height of its line.
    if (merged.isEmpty() && !paragraph.runs.isEmpty()) {
        merged.append(paragraph.runs.first());
        merged.last().text.clear();
    }
    paragraph.runs = merged;
}

} // namespace sora
