#pragma once
// The command-line registration of the first fiscal period.

#include <QString>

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

} // namespace sora
