// Where the store lives: --store, then TANKOMETER_STORE, then the settings
// file, then the default file; what the user is shown of it, and the refusal
// of a location that carries a password, which is never shown back.
#include "core/frame/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStoreLocation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // libpq's defaults for what a connection leaves out: none from this machine.
        for (const char* name : {"PGHOST", "PGHOSTADDR", "PGPORT", "PGDATABASE", "PGSERVICE", "PGSERVICEFILE"})
            qunsetenv(name);
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QFile named(QStringLiteral("dbname=tanko"));
        QVERIFY(named.open(QIODevice::WriteOnly));
    }

    void chosenAndShown_data()
    {
        QTest::addColumn<QString>("arguments");   // after the program's name, " " between
        QTest::addColumn<QString>("environment"); // TANKOMETER_STORE
        QTest::addColumn<QString>("file");        // the settings file's text; "-": no file
        QTest::addColumn<QString>("chosen");      // source kind: shown, or "refused: " and why
        const auto row = [](const char* name, const char* arguments, const char* environment, const char* file,
                            const QString& chosen) {
            QTest::newRow(name) << arguments << environment << file << chosen;
        };
        const QString password = QStringLiteral(": the server's address holds a password. Tankometer never keeps or "
                                                "shows a password: put it in ~/.pgpass or in the service file "
                                                "(pg_service.conf) instead.");
        row("nothing named: the default file", "", "", "-", "default file: /data/tanko.db");
        row("a file without store=: the default file", "", "", "# none yet\n", "default file: /data/tanko.db");
        row("--store before the environment and the file", "--store /a/x.db", "postgresql://h/db", "store=/b/y.db",
            "argument file: /a/x.db");
        row("--store=URI", "-v --store=postgresql://db.example.org:5433/tanko", "", "-",
            "argument server: db.example.org:5433/tanko");
        row("the environment before the file", "", "host=db.example.org port=5434 dbname=tanko", "store=/b/y.db",
            "environment server: db.example.org:5434/tanko");
        row("the file, with a comment and blanks", "", "", "# where\n\n  store = service=tanko \n",
            "file server: service tanko");
        row("a relative file is the working folder's", "--store mine.db", "", "-", "argument file: <cwd>/mine.db");
        row("a relative file in the settings file", "", "", "store=mine.db",
            "refused: <file> line 1: give the store file's full path");
        row("the user in a URI not shown, the port libpq's", "--store postgresql://anna@db.example.org/tanko", "", "-",
            "argument server: db.example.org:5432/tanko");
        row("an IPv6 server", "", "postgresql://[::1]:5433/tanko", "-", "environment server: [::1]:5433/tanko");
        row("a password in a URI", "--store postgresql://anna:Sesame-41@db.example.org/tanko", "", "-",
            "refused: --store" + password);
        row("a password among keywords", "", "host=db.example.org password=Sesame-41", "-",
            "refused: TANKOMETER_STORE" + password);
        row("a password in the settings file", "", "", "\nstore=postgresql://anna:Sesame-41@h/tanko",
            "refused: <file> line 2" + password);
        row("an unreadable URI is told without its password", "--store postgresql://anna:Sesame-41@[::1/tanko", "", "-",
            "refused: --store: cannot read the server's address: end of string reached when looking for matching "
            "\"]\" in IPv6 host address in URI: \"postgresql://anna@[::1/tanko\"");
        row("a file named as a connection is not guessed at", "--store dbname=tanko", "", "-",
            "refused: --store: \"dbname=tanko\" is both a file and a server's address; write ./dbname=tanko for the "
            "file");
        row("--store without a value", "--store", "", "-", "refused: --store: name the store's file or server");
        row("--store twice", "--store /a.db --store=/b.db", "", "-", "refused: --store: name the store once");
        row("two stores in the file", "", "", "store=/a.db\n#\nstore=/b.db",
            "refused: <file> lines 1 and 3: name the store once");
        row("another setting in the file", "", "", "stor=/a.db",
            "refused: <file> line 1: only \"store=\" and the store's file or server belong here");
    }

    void chosenAndShown()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, file);
        QFETCH(QString, chosen);
        const QString settings = m_dir.filePath(QStringLiteral("store.conf"));
        QFile::remove(settings);
        QFile conf(settings);
        QVERIFY(file == u"-" || (conf.open(QIODevice::WriteOnly) && conf.write(file.toUtf8()) == file.toUtf8().size()));
        conf.close();
        const StoreLocation location =
            StoreLocation::choose(QStringList{QStringLiteral("tankometer")} + arguments.split(u' ', Qt::SkipEmptyParts),
                                  environment, settings, QStringLiteral("/data/tanko.db"));
        static const char* const sources[] = {"argument", "environment", "file", "default"};
        const QString kinds[] = {QStringLiteral("file"), QStringLiteral("server")};
        const QString got = location.ok() ? QStringLiteral("%1 %2: %3")
                                                .arg(QLatin1String(sources[int(location.source)]),
                                                     kinds[int(location.kind)], location.shown())
                                          : QStringLiteral("refused: ") + location.error;
        QVERIFY2(!got.contains(QStringLiteral("Sesame")), qPrintable(got));
        QString expected = chosen;
        expected.replace(QStringLiteral("<cwd>"), m_dir.path()).replace(QStringLiteral("<file>"), settings);
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestStoreLocation)
#include "tst_storelocation.moc"
