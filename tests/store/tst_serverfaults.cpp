// The server engine when the server is not there, refuses the login, or goes away and comes back
// in the middle of the work. Runs against the server of scripts/pg-test-server, which it stops and
// starts through TALLIMO_TEST_DATABASE_CONTROL; skipped without them.

#include "Exceptions.h"
#include "PgEngine.h"
#include "SilentListener.h"
#include "StoreTestSupport.h"
#include "TDatabase.h"
#include "TTable.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QUrl>
#include <QtEndian>
#include <arpa/inet.h>
#include <functional>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

QString ServerUrl() { return qEnvironmentVariable("TALLIMO_TEST_DATABASE"); }
QString ControlProgram() { return qEnvironmentVariable("TALLIMO_TEST_DATABASE_CONTROL"); }

QString UniqueName(const char *prefix)
{
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(prefix)).arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
}

// The test server's URL with another user, password or port.
QString UrlWith(const QString &user, const QString &password, int port = -1)
{
    QUrl url(ServerUrl());
    if (!user.isEmpty())
        url.setUserName(user);
    url.setPassword(password);
    if (port > 0)
        url.setPort(port);
    return url.toString();
}

// The message of the store's failure in the call; empty when it did not fail.
QString FailureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &error) {
        return error.Message();
    }
    return QString();
}

// Runs statements on the server as its superuser, beside the engine; returns the first column.
QStringList Query(const QString &sql)
{
    PGconn *conn = PQconnectdb(ServerUrl().toUtf8().constData());
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    QStringList values;
    for (int row = 0; row < PQntuples(result); ++row)
        values << QString::fromUtf8(PQgetvalue(result, row, 0));
    if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK)
        values << QStringLiteral("failed: ") + QString::fromUtf8(PQerrorMessage(conn));
    PQclear(result);
    PQfinish(conn);
    return values;
}

// Stops and starts the server; whatever a test leaves, the server runs again after it.
class ServerSwitch
{
public:
    ~ServerSwitch()
    {
        if (m_stopped)
            Run(QStringLiteral("start"));
    }
    bool Stop() { return m_stopped = Run(QStringLiteral("stop")); }
    bool Start() { return !(m_stopped = !Run(QStringLiteral("start"))); }
    bool Restart() { return Run(QStringLiteral("restart")); }

private:
    static bool Run(const QString &action)
    {
        QProcess control;
        control.setProcessChannelMode(QProcess::ForwardedChannels);
        control.start(ControlProgram(), {action});
        return control.waitForFinished(120000) && control.exitStatus() == QProcess::NormalExit && control.exitCode() == 0;
    }
    bool m_stopped = false;
};

// A schema of the test's own, reached through a named connection, dropped afterwards.
class ServerPlace
{
public:
    ServerPlace() : m_schema(UniqueName("faults")) { m_database = Connect(m_schema, m_schema); }
    ~ServerPlace()
    {
        m_others.clear();
        m_database.reset();
        Query(QStringLiteral("SET client_min_messages = warning; DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(m_schema));
    }
    const QString &Schema() const { return m_schema; }

    // A new table of clubs with these names, open on the first.
    std::unique_ptr<TTable> MakeTable(const QStringList &names)
    {
        auto table = Open(m_database->DatabaseName());
        for (const QString &name : names) {
            table->Insert();
            table->FieldByName("Descr")->SetAsString(name);
            table->Post();
        }
        table->First();
        return table;
    }
    // The same table through another connection of its own, as a second user has it.
    std::unique_ptr<TTable> OpenAsOtherUser()
    {
        m_others.push_back(Connect(m_schema + QStringLiteral("_other%1").arg(m_others.size()), m_schema));
        return Open(m_others.back()->DatabaseName());
    }

    // The clubs' names as stored, read beside the engine, in the order they were added.
    QStringList Stored() const
    {
        return Query(QStringLiteral("SELECT \"Descr\" FROM \"%1\".clubs ORDER BY \"ID\"").arg(m_schema));
    }

private:
    static std::unique_ptr<TDatabase> Connect(const QString &name, const QString &schema)
    {
        auto database = std::make_unique<TDatabase>();
        database->SetDatabaseName(name);
        database->SetDriverName(QStringLiteral("POSTGRESQL"));
        database->SetParams({QStringLiteral("URL=") + ServerUrl(), QStringLiteral("SCHEMA=") + schema});
        database->Open();
        return database;
    }
    static std::unique_ptr<TTable> Open(const QString &databaseName)
    {
        auto table = std::make_unique<TTable>();
        table->SetDatabaseName(databaseName);
        table->SetTableName(QStringLiteral("clubs.DB"));
        if (!table->Exists())
            table->CreateTable({{QStringLiteral("ID"), ftAutoInc, 0, false}, {QStringLiteral("Descr"), ftString, 40, false}});
        table->Open();
        return table;
    }

    QString m_schema;
    std::unique_ptr<TDatabase> m_database;
    std::vector<std::unique_ptr<TDatabase>> m_others;
};

// Stands in for a server of an older major version as far as the start of a session goes: it
// takes a login, says which version it runs, and waits for the client to leave. Only one version
// of the server can be installed here, so these first words of the protocol are spoken by hand.
class OldServerStandIn
{
public:
    explicit OldServerStandIn(const QByteArray &version)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(m_socket, 8) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, version] { Serve(version); });
    }
    ~OldServerStandIn()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 Port() const { return m_port; }

private:
    static bool ReadExactly(int client, char *into, qsizetype size)
    {
        for (qsizetype done = 0; done < size;) {
            const ssize_t read = ::recv(client, into + done, size_t(size - done), 0);
            if (read <= 0)
                return false;
            done += read;
        }
        return true;
    }
    static QByteArray Message(char type, const QByteArray &body)
    {
        QByteArray message(1, type);
        message += QByteArray(4, '\0');
        qToBigEndian<qint32>(qint32(body.size() + 4), message.data() + 1);
        return message + body;
    }
    static QByteArray Int32(qint32 value)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    }
    static QByteArray Setting(const char *name, const QByteArray &value) { return Message('S', QByteArray(name) + '\0' + value + '\0'); }

    void Serve(const QByteArray &version)
    {
        for (;;) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            // The startup message; asked for encryption first, it says no, as a server without it.
            for (;;) {
                char header[8];
                if (!ReadExactly(client, header, 8))
                    break;
                const qint32 length = qFromBigEndian<qint32>(header);
                const qint32 code = qFromBigEndian<qint32>(header + 4);
                QByteArray rest(qMax(length - 8, 0), '\0');
                if (!ReadExactly(client, rest.data(), rest.size()))
                    break;
                if (code == 80877103 || code == 80877104) { // the requests for TLS and for GSS encryption
                    ::send(client, "N", 1, MSG_NOSIGNAL);
                    continue;
                }
                const QByteArray reply = Message('R', Int32(0)) + Setting("server_version", version)
                    + Setting("client_encoding", "UTF8") + Setting("standard_conforming_strings", "on")
                    + Setting("integer_datetimes", "on") + Setting("DateStyle", "ISO, MDY")
                    + Message('K', Int32(4242) + Int32(1)) + Message('Z', "I");
                ::send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
                char ignored[256];
                while (::recv(client, ignored, sizeof ignored, 0) > 0) {
                }
                break;
            }
            ::close(client);
        }
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace

class tst_ServerFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (ServerUrl().isEmpty() || ControlProgram().isEmpty())
            QSKIP("no controllable PostgreSQL server (run the tests under scripts/pg-test-server)");
        // Only the passwords a test gives count, not any the user keeps for their own servers.
        qputenv("PGPASSFILE", "/nonexistent/tallimo-test-pgpass");
        qunsetenv("PGPASSWORD");
    }

    // Reaching the server

    void anUnreachableServerIsNamedWithoutItsPassword()
    {
        const QString password = QStringLiteral("Unseen-%1").arg(QRandomGenerator::global()->generate());
        const auto open = [](const QString &url) {
            return FailureOf([&] { MakeConnection(QStringLiteral("POSTGRESQL"), TConnectionParams({QStringLiteral("URL=") + url})); });
        };
        // Nothing listens on the port.
        const QString wrongPort = open(UrlWith(QString(), password, 1));
        QVERIFY2(wrongPort.contains(QLatin1String("cannot be reached")), qPrintable(wrongPort));
        QVERIFY2(wrongPort.contains(UrlWith(QString(), QString(), 1)), qPrintable(wrongPort));
        QVERIFY2(!wrongPort.contains(password), qPrintable(wrongPort));

        // The server is down.
        ServerSwitch server;
        QVERIFY(server.Stop());
        const QString down = open(UrlWith(QString(), password));
        QVERIFY(server.Start());
        QVERIFY2(down.contains(QLatin1String("cannot be reached")), qPrintable(down));
        QVERIFY2(down.contains(UrlWith(QString(), QString())), qPrintable(down));
        QVERIFY2(!down.contains(password), qPrintable(down));
    }

    void aWrongOrMissingPasswordIsSaidSo()
    {
        const QString user = qEnvironmentVariable("TALLIMO_TEST_PASSWORD_USER");
        if (user.isEmpty())
            QSKIP("the test server has no role that logs in with a password");
        const QString password = QStringLiteral("Right-%1").arg(QRandomGenerator::global()->generate());
        const QString wrong = QStringLiteral("Wrong-%1").arg(QRandomGenerator::global()->generate());
        QCOMPARE(Query(QStringLiteral("ALTER ROLE \"%1\" PASSWORD '%2'").arg(user, password)), QStringList());
        const auto open = [](const QString &url) {
            return FailureOf([&] {
                auto connection = MakeConnection(QStringLiteral("POSTGRESQL"), TConnectionParams({QStringLiteral("URL=") + url}));
                connection->TableExists(QStringLiteral("hcap.DB"));
            });
        };
        // The role does log in with its password: what follows is about the password alone.
        QCOMPARE(open(UrlWith(user, password)), QString());

        const QString refused = open(UrlWith(user, wrong));
        QVERIFY2(refused.contains(QLatin1String("refused the user name or password")), qPrintable(refused));
        QVERIFY2(refused.contains(UrlWith(user, QString())), qPrintable(refused));
        QVERIFY2(!refused.contains(wrong) && !refused.contains(password), qPrintable(refused));

        const QString missing = open(UrlWith(user, QString()));
        QVERIFY2(missing.contains(QLatin1String("asks for a password")), qPrintable(missing));
        QVERIFY2(!missing.contains(password), qPrintable(missing));
    }

    void aMissingSchemaIsNamed()
    {
        const QString absent = UniqueName("absent");
        auto connection = MakeConnection(QStringLiteral("POSTGRESQL"),
                                         TConnectionParams({QStringLiteral("URL=") + ServerUrl(), QStringLiteral("SCHEMA=") + absent}));
        const QString noSchema = FailureOf([&] { connection->OpenTable(QStringLiteral("hcap.DB")); });
        QVERIFY2(noSchema.contains(QStringLiteral("has no schema '%1'").arg(absent)), qPrintable(noSchema));

        // The schema is there but holds none of the tables.
        const QString empty = UniqueName("empty");
        QCOMPARE(Query(QStringLiteral("CREATE SCHEMA \"%1\"").arg(empty)), QStringList());
        auto inEmpty = MakeConnection(QStringLiteral("POSTGRESQL"),
                                      TConnectionParams({QStringLiteral("URL=") + ServerUrl(), QStringLiteral("SCHEMA=") + empty}));
        const QString noTable = FailureOf([&] { inEmpty->OpenTable(QStringLiteral("hcap.DB")); });
        Query(QStringLiteral("DROP SCHEMA \"%1\"").arg(empty));
        QVERIFY2(noTable.contains(QStringLiteral("'hcap'")) && noTable.contains(QStringLiteral("'%1'").arg(empty)), qPrintable(noTable));
    }

    void anOlderServerIsNamedWithItsVersion()
    {
        const QList<std::pair<QByteArray, QString>> versions{{"9.6.24", QStringLiteral("9.6")}, {"11.22", QStringLiteral("11")}};
        for (const auto &[version, major] : versions) {
            OldServerStandIn old(version);
            QVERIFY(old.Port() != 0);
            const QString url = QStringLiteral("postgresql://tallimo:Secret-1@127.0.0.1:%1/tallimo").arg(old.Port());
            const QString failure = FailureOf([&] { MakeConnection(QStringLiteral("POSTGRESQL"), TConnectionParams({QStringLiteral("URL=") + url})); });
            QCOMPARE(failure, QStringLiteral("The database server at postgresql://tallimo@127.0.0.1:%1/tallimo runs PostgreSQL %2; "
                                             "Tallimo needs version 12 or later").arg(old.Port()).arg(major));
        }
    }

    // Tables made before their changes were announced

    void anOlderTableIsGivenItsNoticesByItsOwner()
    {
        ServerPlace place;
        auto mine = place.MakeTable({"Ada"});
        // As an older version of the program made it: no trigger.
        QCOMPARE(Query(QStringLiteral("DROP TRIGGER tallimo_notify_change ON \"%1\".clubs").arg(place.Schema())), QStringList());
        auto theirs = place.OpenAsOtherUser();
        QCOMPARE(Query(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgrelid = '\"%1\".clubs'::regclass").arg(place.Schema())),
                 QStringList{"1"});
        mine->Edit();
        mine->FieldByName("Descr")->SetAsString("Ada Two");
        mine->Post();
        QVERIFY(CatchesUpWithin(*theirs, 2000));
        QCOMPARE(Descr(*theirs), QStringLiteral("Ada Two"));
    }

    void aUserWhoMayNotAddTheNoticesStillWorks()
    {
        const QString user = qEnvironmentVariable("TALLIMO_TEST_PASSWORD_USER");
        if (user.isEmpty())
            QSKIP("the test server has no second role");
        ServerPlace place;
        auto mine = place.MakeTable({"Ada"});
        const QString schema = place.Schema();
        QCOMPARE(Query(QStringLiteral("DROP TRIGGER tallimo_notify_change ON \"%1\".clubs; "
                                      "GRANT USAGE ON SCHEMA \"%1\" TO %2; GRANT SELECT, INSERT, UPDATE, DELETE ON \"%1\".clubs TO %2")
                           .arg(schema, user)),
                 QStringList());
        const QString password = QStringLiteral("Other-%1").arg(QRandomGenerator::global()->generate());
        QCOMPARE(Query(QStringLiteral("ALTER ROLE \"%1\" PASSWORD '%2'").arg(user, password)), QStringList());

        // Not the table's owner: it opens and writes as before, without hearing of changes.
        auto connection = MakeConnection(QStringLiteral("POSTGRESQL"),
                                         TConnectionParams({QStringLiteral("URL=") + UrlWith(user, password), QStringLiteral("SCHEMA=") + schema}));
        auto cursor = connection->OpenTable(QStringLiteral("clubs.DB"));
        QVERIFY(!cursor->IsReadOnly());
        QCOMPARE(Query(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgrelid = '\"%1\".clubs'::regclass").arg(schema)),
                 QStringList{"0"});
        cursor->Insert({QVariant(), QStringLiteral("Bea")}, {false, true});
        QCOMPARE(place.Stored(), (QStringList{"Ada", "Bea"}));
        const qint64 version = cursor->DataVersion();
        mine->Edit();
        mine->FieldByName("Descr")->SetAsString("Ada Two");
        mine->Post();
        QCOMPARE(cursor->DataVersion(), version);
        cursor.reset();
        connection.reset();
        Query(QStringLiteral("DROP OWNED BY %1").arg(user));
    }

    // A server that goes away and comes back

    void workAfterARestartGoesOnByItself()
    {
        ServerPlace place;
        auto table = place.MakeTable({"Ada", "Bea"});
        ServerSwitch server;
        QVERIFY(server.Restart());
        table->Next();
        QCOMPARE(Descr(*table), QStringLiteral("Bea"));
        QVERIFY(server.Restart());
        table->Insert();
        table->FieldByName("Descr")->SetAsString("Cleo");
        table->Post();
        QCOMPARE(place.Stored(), (QStringList{"Ada", "Bea", "Cleo"}));
    }

    void changesAreHeardAgainAfterAReconnection()
    {
        ServerPlace place;
        auto mine = place.MakeTable({"Ada", "Bea"});
        auto theirs = place.OpenAsOtherUser();
        ServerSwitch server;
        QVERIFY(server.Stop());
        // Looking for changes while the server is away neither fails nor reports any.
        QVERIFY(!theirs->RefreshIfChangedElsewhere());
        QVERIFY(!theirs->RefreshIfChangedElsewhere());
        QVERIFY(server.Start());

        // What happened while away is unknown, so the other user's table reads itself again once
        // it is connected; after that, changes reach it as before.
        QVERIFY(CatchesUpWithin(*theirs, 10000));
        mine->Edit();
        mine->FieldByName("Descr")->SetAsString("Ada Two");
        mine->Post();
        QVERIFY(CatchesUpWithin(*theirs, 2000));
        QCOMPARE(Descr(*theirs), QStringLiteral("Ada Two"));
    }

    // Looking at the connection (as the window does every second) never waits for a server that
    // does not answer: the connection is made again in the background, and taken on once the
    // server is back.
    void aServerThatDoesNotAnswerNeverHoldsUpTheLooks()
    {
        ServerPlace place;
        auto mine = place.MakeTable({"Ada", "Bea"});
        auto theirs = place.OpenAsOtherUser();
        ServerSwitch server;
        QVERIFY(server.Stop());
        SilentListener silent(quint16(QUrl(ServerUrl()).port()));
        QVERIFY(silent.Listening());
        QTRY_VERIFY_WITH_TIMEOUT(!theirs->CheckConnection(), 3000);

        // Longer than the connect timeout, so that attempts run into the silent port and end.
        QElapsedTimer watching;
        watching.start();
        qint64 longest = 0;
        while (watching.elapsed() < 7000) {
            QElapsedTimer look;
            look.start();
            QVERIFY(!theirs->CheckConnection());
            QVERIFY(!theirs->RefreshIfChangedElsewhere());
            longest = qMax(longest, look.elapsed());
            QTest::qWait(100);
        }
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("a look took %1 ms").arg(longest)));
        QCOMPARE(Descr(*theirs), QStringLiteral("Ada"));

        silent.Close();
        QVERIFY(server.Start());
        QVERIFY(CatchesUpWithin(*theirs, 10000));
        QVERIFY(theirs->CheckConnection());
        mine->Edit();
        mine->FieldByName("Descr")->SetAsString("Ada Two");
        mine->Post();
        QVERIFY(CatchesUpWithin(*theirs, 2000));
        QCOMPARE(Descr(*theirs), QStringLiteral("Ada Two"));
    }

    // A program opening several tables waits for a server that does not answer once, not once
    // a table; an answer heard in the background ends that at once.
    void aServerThatDoesNotAnswerIsWaitedForOnce()
    {
        ServerSwitch server;
        QVERIFY(server.Stop());
        SilentListener silent(quint16(QUrl(ServerUrl()).port()));
        QVERIFY(silent.Listening());
        const auto open = [] {
            return FailureOf([] { MakeConnection(QStringLiteral("POSTGRESQL"), TConnectionParams({QStringLiteral("URL=") + ServerUrl()})); });
        };
        QElapsedTimer waited;
        waited.start();
        const QString first = open();
        QVERIFY2(waited.elapsed() >= 3000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY2(first.contains(QLatin1String("cannot be reached")), qPrintable(first));
        waited.restart();
        const QString second = open();
        QVERIFY2(waited.elapsed() < 500, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(second, QStringLiteral("The database %1 cannot be reached: it did not answer a moment ago").arg(UrlWith(QString(), QString())));

        silent.Close();
        QVERIFY(server.Start());
        TPgServerProbe probe(ServerUrl());
        QTRY_VERIFY_WITH_TIMEOUT(probe.Answered().has_value(), 10000);
        QVERIFY(*probe.Answered());
        QCOMPARE(open(), QString());
    }

    void aPostWhileTheServerIsDownKeepsTheEditForLater()
    {
        ServerPlace place;
        auto table = place.MakeTable({"Ada", "Bea"});
        table->Edit();
        table->FieldByName("Descr")->SetAsString("Ada typed");
        ServerSwitch server;
        QVERIFY(server.Stop());

        const QString failure = FailureOf([&] { table->Post(); });
        QVERIFY2(failure.contains(QLatin1String("cannot be reached")), qPrintable(failure));
        QVERIFY2(failure.contains(UrlWith(QString(), QString())), qPrintable(failure));
        QCOMPARE(table->State(), dsEdit);
        QCOMPARE(Descr(*table), QStringLiteral("Ada typed"));

        QVERIFY(server.Start());
        table->Post();
        QCOMPARE(table->State(), dsBrowse);
        QCOMPARE(place.Stored(), (QStringList{"Ada typed", "Bea"}));

        // A new record too.
        table->Insert();
        table->FieldByName("Descr")->SetAsString("Cleo typed");
        QVERIFY(server.Stop());
        QVERIFY(!FailureOf([&] { table->Post(); }).isEmpty());
        QCOMPARE(table->State(), dsInsert);
        QCOMPARE(Descr(*table), QStringLiteral("Cleo typed"));
        QVERIFY(server.Start());
        table->Post();
        QCOMPARE(place.Stored(), (QStringList{"Ada typed", "Bea", "Cleo typed"}));
    }

    void aTransactionCutByARestartStoresNothing()
    {
        ServerPlace place;
        auto table = place.MakeTable({"Ada"});
        table->StartTransaction();
        table->Insert();
        table->FieldByName("Descr")->SetAsString("Bea");
        table->Post();
        ServerSwitch server;
        QVERIFY(server.Restart());

        table->Insert();
        table->FieldByName("Descr")->SetAsString("Cleo");
        const QString failure = FailureOf([&] { table->Post(); });
        QVERIFY2(failure.contains(QLatin1String("lost during a transaction")), qPrintable(failure));
        QVERIFY2(failure.contains(QLatin1String("nothing of the transaction was stored")), qPrintable(failure));
        QCOMPARE(table->State(), dsInsert);
        QCOMPARE(Descr(*table), QStringLiteral("Cleo"));
        // The transaction cannot be committed any more, nor can more of it be stored piecemeal.
        table->Cancel();
        table->Insert();
        table->FieldByName("Descr")->SetAsString("Dora");
        QVERIFY(FailureOf([&] { table->Post(); }).contains(QLatin1String("lost during a transaction")));
        table->Cancel();
        QVERIFY(FailureOf([&] { table->Commit(); }).contains(QLatin1String("lost during a transaction")));
        table->Rollback();
        QCOMPARE(place.Stored(), QStringList{"Ada"});

        // The next write outside a transaction goes in.
        table->Insert();
        table->FieldByName("Descr")->SetAsString("Cleo");
        table->Post();
        QCOMPARE(place.Stored(), (QStringList{"Ada", "Cleo"}));
    }
};

QTEST_GUILESS_MAIN(tst_ServerFaults)
#include "tst_serverfaults.moc"
