#pragma once
// Comma lists (the program's small all-purpose container) and the lenient number reader.

#include <QString>

#include <stdexcept>

namespace sora {

// A text that should have been a number is not one (the platform's conversion error).
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// The n-th item (from 1) of a comma list; the last item is everything after the last comma.
// n <= 0 or n beyond the count gives the empty text.
QString CsvItem(const QString& list, int n);
// Number of commas + 1 (the empty text is one empty item).
int CsvCount(const QString& list);
// Position (from 1) of the first item equal to word (case counts); 0 when absent.
int CsvIndexOf(const QString& word, const QString& list);

// Quotes one CSV field when it holds a comma, a quote or a line break.
QString CsvField(const QString& text);

// Keeps the characters "0123456789-" in order and converts them; empty gives 0. A kept text that
// is not an integer (a minus sign after a digit, or too many digits) raises ConversionError.
qint64 NumberFromText(const QString& text);

} // namespace sora
