#pragma once
// Shared pieces of the command-line commands: option parsing and the usage error. Each command is
// a function `int Cli<Name>(AppContext&, const QStringList& args, QTextStream& out)` that throws
// CliUsageError for bad options (exit status 2) and lets errors of the books reach RunCli (exit
// status 1, one line on standard error).

#include "books/core/prompter.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <stdexcept>

namespace sora {

class AppContext;

class CliUsageError : public std::runtime_error {
public:
    explicit CliUsageError(const QString& m) : std::runtime_error(m.toStdString()), msg(m) {}
    QString msg;
};

// A question a command would have to ask and may not answer by itself: the command stops with the
// question's text (exit status 1). `--yes` answers every question with Yes instead.
class CliQuestionRefused : public std::runtime_error {
public:
    explicit CliQuestionRefused(const QString& question)
        : std::runtime_error(question.toStdString()), text(question) {}
    QString text;
};

// The prompter of the command line. Messages (a refusal's reason, a notice) are written to err as
// they come, one line each; a question is answered Yes when the command line holds `--yes` (and
// written to err with that answer), otherwise it throws CliQuestionRefused. A core operation thus
// runs with the same checks and questions as its form, and a refused operation exits non-zero
// after its message.
class CliPrompter : public Prompter {
public:
    CliPrompter(QTextStream& err, bool yes) : err_(err), yes_(yes) {}
    Answer ask(const QString& text, const QString& caption, Buttons buttons) override;
    bool answersYes() const { return yes_; }

private:
    QTextStream& err_;
    bool yes_;
};

// "--key value" options and "--flag" switches of one command; anything else is refused.
class CliOptions {
public:
    CliOptions(const QStringList& args, const QSet<QString>& valued, const QSet<QString>& flags);
    bool has(const QString& key) const { return values_.contains(key) || flags_.contains(key); }
    QString value(const QString& key, const QString& def = QString()) const {
        return values_.value(key, def);
    }
    // A whole-number option; anything that is not one is refused with a usage error.
    qint64 number(const QString& key, qint64 def) const;
    // Like number(), and refused unless lo <= value <= hi.
    qint64 number(const QString& key, qint64 def, qint64 lo, qint64 hi) const;

private:
    QMap<QString, QString> values_;
    QSet<QString> flags_;
};

// Loads the settings and opens the books of the current period with their caches, as the
// program's start does. Throws CliUsageError when no fiscal period is registered yet, and an
// error naming the file when a table file is damaged.
void CliOpenBooks(AppContext& ctx);
// Refuses books that were opened read-only, saying why.
void CliRequireWritable(AppContext& ctx);

} // namespace sora
