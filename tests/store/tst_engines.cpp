// The two table engines behind the store's seam answer every operation the same way. Each test
// runs once over table files in a temporary folder and once over a PostgreSQL database (the one
// named by TALLIMO_TEST_DATABASE, as scripts/pg-test-server sets it; skipped without one).

#include "Exceptions.h"
#include "PgEngine.h"
#include "StoreEngine.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>

namespace {

QString ServerUrl() { return qEnvironmentVariable("TALLIMO_TEST_DATABASE"); }

// A connection of one engine with its own empty place: a folder, or a schema dropped afterwards.
class EngineFixture
{
public:
    explicit EngineFixture(const QString &engine) : m_engine(engine)
    {
        if (engine == QLatin1String("file")) {
            m_connection = MakeConnection(QStringLiteral("STANDARD"), TConnectionParams({QStringLiteral("PATH=") + m_dir.path()}));
            return;
        }
        m_schema = QStringLiteral("engines_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
        m_connection = MakeConnection(QStringLiteral("POSTGRESQL"),
                                      TConnectionParams({QStringLiteral("URL=") + ServerUrl(), QStringLiteral("SCHEMA=") + m_schema}));
    }
    ~EngineFixture()
    {
        m_connection.reset();
        if (!m_schema.isEmpty())
            RunOnServer(QStringLiteral("SET client_min_messages = warning; DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(m_schema));
    }

    TStoreConnection &Connection() { return *m_connection; }
    const QString &Schema() const { return m_schema; }

    static void RunOnServer(const QString &sql)
    {
        PGconn *conn = PQconnectdb(ServerUrl().toUtf8().constData());
        PQclear(PQexec(conn, sql.toUtf8().constData()));
        PQfinish(conn);
    }

    static QList<TFieldInfo> Fields()
    {
        return {
            {QStringLiteral("ID"), ftAutoInc, 0, false},
            {QStringLiteral("Descr"), ftString, 40, false},
            {QStringLiteral("RATING"), ftFloat, 0, false},
            {QStringLiteral("Holes"), ftInteger, 0, false},
            {QStringLiteral("Opened"), ftDate, 0, false},
        };
    }

    std::unique_ptr<TStoreTableCursor> MakeTable(const QList<QVariantList> &rows)
    {
        m_connection->CreateTable(QStringLiteral("clubs.DB"), Fields());
        auto table = m_connection->OpenTable(QStringLiteral("clubs.DB"));
        for (const QVariantList &row : rows)
            table->Insert(QVector<QVariant>{QVariant(), row.value(0), row.value(1), row.value(2), row.value(3)},
                          QVector<bool>{false, true, true, true, true});
        return table;
    }

private:
    QString m_engine;
    QTemporaryDir m_dir;
    QString m_schema;
    std::unique_ptr<TStoreConnection> m_connection;
};

QStringList Names(const QList<TRecordData> &rows)
{
    QStringList names;
    for (const TRecordData &row : rows)
        names << (row.Values.value(1).isNull() ? QStringLiteral("<null>") : row.Values.value(1).toString());
    return names;
}

} // namespace

class tst_Engines : public QObject
{
    Q_OBJECT

private:
    void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("server") << QStringLiteral("server");
    }
    bool skipWithoutServer(const QString &engine)
    {
        return engine == QLatin1String("server") && ServerUrl().isEmpty();
    }

#define ENGINE_FIXTURE                                                                          \
    QFETCH(QString, engine);                                                                    \
    if (skipWithoutServer(engine))                                                              \
        QSKIP("no PostgreSQL server (start the tests under scripts/pg-test-server)");           \
    EngineFixture fixture(engine)

private slots:
    void createdTableDescribesItsFields_data() { engines(); }
    void createdTableDescribesItsFields()
    {
        ENGINE_FIXTURE;
        QVERIFY(!fixture.Connection().TableExists(QStringLiteral("clubs.DB")));
        auto table = fixture.MakeTable({});
        QVERIFY(fixture.Connection().TableExists(QStringLiteral("clubs.DB")));
        QCOMPARE(table->Fields(), EngineFixture::Fields());
        QCOMPARE(table->IdentityField(), 0);
        QVERIFY(!table->IsReadOnly());
        try {
            fixture.Connection().CreateTable(QStringLiteral("clubs.DB"), EngineFixture::Fields());
            QFAIL("a second table of the same name was made");
        } catch (const EDatabaseError &) {
        }
    }

    void valuesComeBackAsWritten_data() { engines(); }
    void valuesComeBackAsWritten()
    {
        ENGINE_FIXTURE;
        auto table = fixture.MakeTable({{QStringLiteral("Zoë's \"club\""), 72.3, 18, QDate(2024, 2, 29)},
                                        {QVariant(), QVariant(), QVariant(), QVariant()},
                                        {QStringLiteral("x"), 0.1, -5, QDate(1900, 1, 1)}});
        const QList<TRecordData> rows = table->Fetch({});
        QCOMPARE(rows.size(), 1);
        const auto all = table->Fetch(TFetchRequest{-1, false, 0, {}, true, 10, {}, false});
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].Values[1].toString(), QStringLiteral("Zoë's \"club\""));
        QCOMPARE(all[0].Values[2].toDouble(), 72.3);
        QCOMPARE(all[0].Values[3].toLongLong(), 18);
        QCOMPARE(all[0].Values[4].toDate(), QDate(2024, 2, 29));
        for (int i = 1; i < 5; ++i)
            QVERIFY(all[1].Values[i].isNull());
        QCOMPARE(all[2].Values[2].toDouble(), 0.1);
        QCOMPARE(all[2].Values[3].toLongLong(), -5);
        QCOMPARE(all[0].Values[0].toLongLong(), all[0].Id);
    }

    // Text byte by byte, empty values before all others; equal values in identity order.
    void secondaryOrderMatchesTheFileEngine_data() { engines(); }
    void secondaryOrderMatchesTheFileEngine()
    {
        ENGINE_FIXTURE;
        auto table = fixture.MakeTable({{QStringLiteral("b"), 1, 1, {}},
                                        {QStringLiteral("B"), 2, 1, {}},
                                        {QVariant(), 3, 1, {}},
                                        {QStringLiteral("a"), 4, 1, {}},
                                        {QStringLiteral("é"), 5, 1, {}},
                                        {QStringLiteral("b"), 6, 1, {}},
                                        {QVariant(), 7, 1, {}}});
        TFetchRequest forward{1, false, 0, {}, true, 100, {}, false};
        const QList<TRecordData> up = table->Fetch(forward);
        QCOMPARE(Names(up), (QStringList{"<null>", "<null>", "B", "a", "b", "b", "é"}));
        QVERIFY(up[0].Id < up[1].Id && up[4].Id < up[5].Id);

        TFetchRequest backward = forward;
        backward.Forward = false;
        QStringList reversed = Names(up);
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(Names(table->Fetch(backward)), reversed);

        // Stepping one record at a time from each record reaches the next in the same order.
        for (int i = 0; i + 1 < up.size(); ++i) {
            TFetchRequest step{1, true, up[i].Id, up[i].Values[1], true, 1, {}, false};
            const auto next = table->Fetch(step);
            QCOMPARE(next.size(), 1);
            QCOMPARE(next[0].Id, up[i + 1].Id);
            TFetchRequest back{1, true, up[i + 1].Id, up[i + 1].Values[1], false, 1, {}, false};
            QCOMPARE(table->Fetch(back).value(0).Id, up[i].Id);
        }
        // Keys only: the identity and the order value, nothing else.
        TFetchRequest keys = forward;
        keys.KeysOnly = true;
        const auto keyRows = table->Fetch(keys);
        QCOMPARE(keyRows.size(), up.size());
        QCOMPARE(keyRows[2].Values[1].toString(), QStringLiteral("B"));
        QVERIFY(keyRows[2].Values[2].isNull());
    }

    void filtersCountAndFindWithParameters_data() { engines(); }
    void filtersCountAndFindWithParameters()
    {
        ENGINE_FIXTURE;
        auto table = fixture.MakeTable({{QStringLiteral("a'?"), 70.5, 9, QDate(2020, 1, 1)},
                                        {QStringLiteral("b"), 71.0, 18, QDate(2021, 1, 1)},
                                        {QStringLiteral("c"), 72.0, 18, QDate(2022, 1, 1)}});
        const TSqlCondition eighteen{QStringLiteral("\"Holes\" = ? AND \"RATING\" > ?"), {18, 71.5}};
        QCOMPARE(table->Count(eighteen), 1);
        QCOMPARE(table->Count({}), 3);
        // A question mark inside a quoted text is text, not a parameter.
        const TSqlCondition quoted{QStringLiteral("\"Descr\" <> 'x?' AND \"Opened\" >= ?"), {QDate(2021, 1, 1)}};
        QCOMPARE(table->Count(quoted), 2);
        const auto found = table->FindFirst(3, 18, {});
        QVERIFY(found);
        QCOMPARE(found->Values[1].toString(), QStringLiteral("b"));
        QVERIFY(!table->FindFirst(3, 27, {}));
        const auto byText = table->FindFirst(1, QStringLiteral("a'?"), {});
        QVERIFY(byText);
        QCOMPARE(table->FetchById(byText->Id, eighteen), std::nullopt);
        QVERIFY(table->FetchById(byText->Id));
    }

    // Pages of every length, from every place, in both orders: far more different statements
    // than a connection keeps prepared, and some inside a transaction, where none is let go.
    void pagesOfEveryLengthComeBackWhole_data() { engines(); }
    void pagesOfEveryLengthComeBackWhole()
    {
        ENGINE_FIXTURE;
        QList<QVariantList> rows;
        for (int i = 0; i < 60; ++i)
            rows.append({QStringLiteral("n%1").arg(i % 7), 70 + i % 3, i, QVariant()});
        auto table = fixture.MakeTable(rows);
        const QList<TRecordData> all = table->Fetch({-1, false, 0, {}, true, 1000, {}, false});
        QCOMPARE(all.size(), 60);
        const QList<TRecordData> byName = table->Fetch({1, false, 0, {}, true, 1000, {}, false});
        QCOMPARE(byName.size(), 60);
        const TSqlCondition some{QStringLiteral("\"Holes\" >= ?"), {10}};
        int checked = 0;
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                table->BeginTransaction();
            for (int count = 1; count <= 60; ++count) {
                for (int from : {0, 7, 59}) {
                    // Primary order, forward from a record.
                    const QList<TRecordData> page = table->Fetch({-1, true, all[from].Id, {}, true, count, {}, false});
                    QCOMPARE(page.size(), qMin(count, 59 - from));
                    for (int i = 0; i < page.size(); ++i)
                        QCOMPARE(page[i].Id, all[from + 1 + i].Id);
                    // By name backward from a record, where equal names follow the identity.
                    const QList<TRecordData> back = table->Fetch({1, true, byName[from].Id, byName[from].Values[1], false, count, {}, false});
                    QCOMPARE(back.size(), qMin(count, from));
                    for (int i = 0; i < back.size(); ++i)
                        QCOMPARE(back[i].Id, byName[from - 1 - i].Id);
                    // By name forward, and its keys only.
                    const QList<TRecordData> ahead = table->Fetch({1, true, byName[from].Id, byName[from].Values[1], true, count, {}, false});
                    QCOMPARE(ahead.size(), qMin(count, 59 - from));
                    for (int i = 0; i < ahead.size(); ++i)
                        QCOMPARE(ahead[i].Id, byName[from + 1 + i].Id);
                    const QList<TRecordData> keys = table->Fetch({1, true, byName[from].Id, byName[from].Values[1], true, count, {}, true});
                    QCOMPARE(keys.size(), ahead.size());
                    QCOMPARE(keys.value(0).Values.value(1), ahead.value(0).Values.value(1));
                    ++checked;
                }
                // Filtered, from the start.
                const QList<TRecordData> filtered = table->Fetch({-1, false, 0, {}, true, count, some, false});
                QCOMPARE(filtered.size(), qMin(count, 50));
                QCOMPARE(filtered.value(0).Values[3].toInt(), 10);
            }
            if (round == 1)
                table->Commit();
        }
        QCOMPARE(checked, 360);
    }

    void updateAndRemoveRefuseAMissingRecord_data() { engines(); }
    void updateAndRemoveRefuseAMissingRecord()
    {
        ENGINE_FIXTURE;
        auto table = fixture.MakeTable({{QStringLiteral("a"), 70, 9, {}}});
        const qint64 id = table->Fetch({}).value(0).Id;
        table->Update(id, {QVariant(), QStringLiteral("renamed"), QVariant(), QVariant(), QVariant()}, {false, true, false, false, false});
        QCOMPARE(table->FetchById(id)->Values[1].toString(), QStringLiteral("renamed"));
        table->Remove(id);
        QVERIFY(!table->FetchById(id));
        bool refused = false;
        try {
            table->Update(id, {QVariant(), QStringLiteral("again"), QVariant(), QVariant(), QVariant()}, {false, true, false, false, false});
        } catch (const EDatabaseError &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void numbersContinueAboveAnIdentityGivenByHand_data() { engines(); }
    void numbersContinueAboveAnIdentityGivenByHand()
    {
        ENGINE_FIXTURE;
        auto table = fixture.MakeTable({{QStringLiteral("a"), 70, 9, {}}});
        table->Insert({qint64(500), QStringLiteral("imported"), QVariant(), QVariant(), QVariant()}, {true, true, false, false, false});
        const qint64 next = table->Insert({QVariant(), QStringLiteral("new"), QVariant(), QVariant(), QVariant()}, {false, true, false, false, false});
        QVERIFY2(next > 500, qPrintable(QString::number(next)));
        QCOMPARE(table->FetchById(500)->Values[1].toString(), QStringLiteral("imported"));
    }

    void rollbackLeavesNothingCommitKeepsAll_data() { engines(); }
    void rollbackLeavesNothingCommitKeepsAll()
    {
        ENGINE_FIXTURE;
        auto table = fixture.MakeTable({});
        const QVector<bool> one{false, true, false, false, false};
        table->BeginTransaction();
        table->Insert({QVariant(), QStringLiteral("lost"), QVariant(), QVariant(), QVariant()}, one);
        table->Rollback();
        QCOMPARE(table->Count({}), 0);
        table->BeginTransaction();
        table->Insert({QVariant(), QStringLiteral("kept 1"), QVariant(), QVariant(), QVariant()}, one);
        table->Insert({QVariant(), QStringLiteral("kept 2"), QVariant(), QVariant(), QVariant()}, one);
        table->Commit();
        // Another connection sees what was committed.
        auto again = fixture.Connection().OpenTable(QStringLiteral("clubs.DB"));
        QCOMPARE(again->Count({}), 2);
    }

    void tableWithoutIdentityFieldGetsAHiddenOne_data() { engines(); }
    void tableWithoutIdentityFieldGetsAHiddenOne()
    {
        ENGINE_FIXTURE;
        const QList<TFieldInfo> fields{{QStringLiteral("colour"), ftInteger, 0, false}};
        fixture.Connection().CreateTable(QStringLiteral("refer.db"), fields);
        auto table = fixture.Connection().OpenTable(QStringLiteral("refer.db"));
        QCOMPARE(table->Fields(), fields);
        QCOMPARE(table->IdentityField(), -1);
        const qint64 first = table->Insert({qint64(0xA2BDBF)}, {true});
        const qint64 second = table->Insert({qint64(1)}, {true});
        QVERIFY(second > first);
        QCOMPARE(table->FetchById(first)->Values[0].toLongLong(), qint64(0xA2BDBF));
    }

    // Server only: what a user sees about the server never shows a password.
    void passwordsNeverReachMessages()
    {
        QCOMPARE(RedactedDatabaseUrl(QStringLiteral("postgresql://secretary:hunter2@db.example:5433/club")),
                 QStringLiteral("postgresql://secretary@db.example:5433/club"));
        bool refused = false;
        try {
            MakeConnection(QStringLiteral("POSTGRESQL"),
                           TConnectionParams({QStringLiteral("URL=postgresql://someone:hunter2@127.0.0.1:1/none?connect_timeout=2")}));
        } catch (const EDatabaseError &error) {
            refused = true;
            QVERIFY2(!error.Message().contains(QLatin1String("hunter2")), qPrintable(error.Message()));
            QVERIFY(error.Message().contains(QLatin1String("cannot be reached")));
        }
        QVERIFY(refused);
    }

    void missingSchemaIsNamed()
    {
        if (ServerUrl().isEmpty())
            QSKIP("no PostgreSQL server (start the tests under scripts/pg-test-server)");
        auto connection = MakeConnection(QStringLiteral("POSTGRESQL"),
                                         TConnectionParams({QStringLiteral("URL=") + ServerUrl(), QStringLiteral("SCHEMA=nowhere_at_all")}));
        QVERIFY(!connection->TableExists(QStringLiteral("hcap.DB")));
        try {
            connection->OpenTable(QStringLiteral("hcap.DB"));
            QFAIL("a table of a missing schema was opened");
        } catch (const EDatabaseError &error) {
            QVERIFY2(error.Message().contains(QLatin1String("nowhere_at_all")), qPrintable(error.Message()));
        }
    }
};

QTEST_GUILESS_MAIN(tst_Engines)
#include "tst_engines.moc"
