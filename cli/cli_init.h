#pragma once
// Command-line commands that set up books and tell about them:
//
//   init --start YYYYMMDD [--end YYYYMMDD] [--year N] [--name NAME] [--simple]
//        [--org1 TEXT] [--org2 TEXT]
//       registers the first fiscal period as the initial set-up does (InitBooks).
//   info
//       the current period, the data set and the size of the books.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

struct InitRequest {
    int start = 0; // yyyymmdd
    int end = 0;   // 0: the day before start + 12 months
    int year = 0;  // 0: the year of the Japanese era of the start
    QString name;  // empty: the start's year
    bool simple = false;
    QString org1;
    QString org2;
};

// Does what "会期登録" of the initial set-up does, answering its confirmation with Yes. Refuses
// (returns a message) when a period is already registered, a date is not a calendar date, or the
// data set folder exists already. Returns the empty text on success, with the new books open.
QString InitBooks(AppContext& ctx, const InitRequest& request);

int CliInit(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliInfo(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
