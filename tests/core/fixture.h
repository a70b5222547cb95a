#pragma once
// Shared test fixture for the books.
//
//   soratest::BooksFixture f;             // data set "2024", period 2024-04-01 … 2025-03-31
//   f.loadCaches();                       // kinds, departments and accounts, as at start-up
//   f.ctx.books.db().count("SELECT …");   // the opened books
//
// It makes a temporary data folder holding the shipped seed files ("Kamoku.ini", "bumon.ini" from
// the source tree's seed folder), an AppContext on it with a scripted prompter and one registered
// fiscal period, and runs OpenBooks (unless open is false). Everything is removed afterwards.

#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>
#include <stdexcept>

// Lets GoogleTest print texts (and lists of texts) readably in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace soratest {

// The folder of the seed files shipped with the program.
inline QString SeedDir() {
    return QStringLiteral(SORAMAME_SOURCE_DIR "/seed");
}

// Copies the shipped seed files into a folder.
inline void CopySeedFiles(const QString& folder) {
    const QDir seed(SeedDir());
    for (const QString& name : seed.entryList(QDir::Files)) {
        const QString target = QDir(folder).filePath(name);
        QFile::remove(target);
        if (!QFile::copy(seed.filePath(name), target))
            throw std::runtime_error("cannot copy seed file " + name.toStdString());
    }
}

struct BooksFixture {
    QTemporaryDir dir;
    sora::ScriptedPrompter prompter;
    sora::AppContext ctx;

    explicit BooksFixture(int start = 20240401, int end = 20250331,
                          const QString& dataSetName = QStringLiteral("2024"), bool open = true)
        : ctx(dir.path(), &prompter) {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        CopySeedFiles(dir.path());
        ctx.Seti.DataSetName = dataSetName;
        ctx.Seti.PeriodStart = start;
        ctx.Seti.PeriodEnd = end;
        const QDate e = QDate::fromString(QString::number(end), QStringLiteral("yyyyMMdd"));
        ctx.Seti.NextPeriodStart = e.addDays(1).toString(QStringLiteral("yyyyMMdd")).toInt();
        ctx.Seti.CurrentPeriod = 1;
        sora::KaikiType period;
        period.FiscalYear = ctx.Seti.FiscalYear;
        period.DataSetName = dataSetName;
        period.Start = start;
        period.End = end;
        period.Updatable = true;
        ctx.Periods = {period};
        if (open)
            sora::OpenBooks(ctx);
    }

    // Fills the caches of department kinds, departments and accounts as the start-up does.
    void loadCaches() {
        sora::LoadDepartmentKinds(ctx);
        sora::LoadDepartments(ctx);
        sora::LoadAccounts(ctx);
    }
};

} // namespace soratest
