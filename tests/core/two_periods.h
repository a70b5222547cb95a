#pragma once
// A data folder with two fiscal periods, started as the program starts:
//
//   auto ctx = soratest::StartTwoPeriods(dir.path(), prompter, false);
//
// Period 1 is data set "2024" (2024-04-01 … 2025-03-31), closed ("更新=不可") unless
// oldUpdatable; period 2 is "2025" (2025-04-01 … 2026-03-31), the newest and current. Each data
// set holds one journal row of 100 yen dated May 1st of its year. Throws when the start-up fails.

#include "core/fixture.h"

#include "books/core/context.h"
#include "books/core/textfile.h"
#include "shell/core/startup.h"

#include <memory>
#include <stdexcept>

namespace soratest {

inline std::unique_ptr<sora::AppContext>
StartTwoPeriods(const QString& folder, sora::ScriptedPrompter& prompter, bool oldUpdatable) {
    CopySeedFiles(folder);
    for (const QString& name : {QStringLiteral("2024"), QStringLiteral("2025")}) {
        sora::AppContext maker(folder, &prompter);
        maker.Seti.DataSetName = name;
        sora::OpenBooks(maker);
        maker.books.ExecSql(
            QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, Hizuke, Kari_KingakuC, "
                           "Kasi_KingakuC) VALUES (0, 0, ?, 100, 100)"),
            {name == QLatin1String("2024") ? 20240501 : 20250501});
    }
    sora::WriteTextLines(QDir(folder).filePath(QStringLiteral("KankyoSet.ini")),
                         {"[簡易編集]",
                          "設定=",
                          "",
                          "[会計セット]",
                          "会期=2",
                          "",
                          "[1]",
                          "開始年月日=20240401",
                          "終了年月日=20250331",
                          "年度=2024",
                          "データ=2024",
                          oldUpdatable ? "更新=可" : "更新=不可",
                          "貸借統一=0",
                          "期首金額更新=可",
                          "",
                          "[2]",
                          "開始年月日=20250401",
                          "終了年月日=20260331",
                          "年度=2025",
                          "データ=2025",
                          "更新=可",
                          "貸借統一=0",
                          "期首金額更新=不可"});
    auto ctx = std::make_unique<sora::AppContext>(folder, &prompter);
    sora::Startup startup;
    const sora::Startup::Result r = startup.firstActivation(*ctx, [] { return false; });
    if (r.outcome != sora::Startup::Outcome::Running)
        throw std::runtime_error("start-up failed: " + r.error.toStdString());
    return ctx;
}

} // namespace soratest
