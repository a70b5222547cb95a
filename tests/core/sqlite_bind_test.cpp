// Typed binds of a statement store the same values as the QVariant form.

#include "books/core/sqlite_db.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sora;

TEST(StatementBind, TypedBindsStoreWhatTheVariantFormStores) {
    Database db;
    db.open(QStringLiteral(":memory:"));
    db.exec(QStringLiteral("CREATE TABLE t (k INTEGER, v)"));
    Statement ins = db.prepare(QStringLiteral("INSERT INTO t (k, v) VALUES (?1, ?2)"));
    int key = 0;
    auto put = [&](auto value) {
        ins.reset();
        ins.bind(1, ++key).bind(2, value).step();
    };
    const QString long300(300, QChar(0x4E00)); // longer than the stack buffer
    put(std::numeric_limits<qint64>::min());
    put(std::numeric_limits<int>::max());
    put(true);
    put(QString()); // a null text binds '' as the QVariant form does
    put(QStringLiteral("摘要 ①a"));
    put(long300);
    put(2.5);
    put(quint64(7));
    ins.reset();
    ins.bind(1, ++key).bindNull(2).step();

    const QVector<Row> rows =
        db.query(QStringLiteral("SELECT typeof(v), v, v IS NULL FROM t ORDER BY k"));
    ASSERT_EQ(rows.size(), 9);
    const QStringList types{"integer", "integer", "integer", "text", "text",
                            "text",    "real",    "integer", "null"};
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i).values.at(0).toString(), types.at(i)) << i;
    EXPECT_EQ(rows.at(0).values.at(1).toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(rows.at(1).values.at(1).toLongLong(), std::numeric_limits<int>::max());
    EXPECT_EQ(rows.at(2).values.at(1).toLongLong(), 1);
    EXPECT_EQ(rows.at(3).values.at(1).toString(), "");
    EXPECT_EQ(rows.at(4).values.at(1).toString(), QStringLiteral("摘要 ①a"));
    EXPECT_EQ(rows.at(5).values.at(1).toString(), long300);
    EXPECT_EQ(rows.at(6).values.at(1).toDouble(), 2.5);

    // The QVariant form of a null text gives the same stored value.
    ins.reset();
    ins.bind(1, ++key).bind(2, QVariant(QString())).step();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(v) FROM t WHERE k=?1"), {key}).toString(),
              "text");

    // A whole number beyond qint64 is refused rather than stored wrapped.
    ins.reset();
    EXPECT_THROW(ins.bind(2, std::numeric_limits<quint64>::max()), DbError);
}
