/*
 * Checks the rules that differ between systems: where application data lies, when two paths are
 * the same, which language a Windows language id means, how lines end, where the program finds its
 * data and how a thread lowers its priority. Most rules take the system as an argument, so one
 * host can check both sides from tables of input and expected result. Tests that need real files
 * make their own temporary folder, so they share no state and can run in any order.
 */
#include "app/platform.h"
#include "catalogue/text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace leitkern;
using platform::Os;

// The Windows rules run here as pure functions; the host's own rules are checked through the
// functions the program calls.
class TestPlatformRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appdata_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows variable set") << true << "D:/Profile/Roaming"
                                              << ""
                                              << "D:/Profile/Roaming";
        // An empty variable counts as unset. The Windows rule then builds the path from the home
        // folder and passes over the config folder, which is why "/cfg" is given here but not
        // expected.
        QTest::newRow("windows variable empty") << true << ""
                                                << "/cfg"
                                                << "/home/anna/AppData/Roaming";
        QTest::newRow("elsewhere variable set") << false << "/srv/appdata"
                                                << "/cfg"
                                                << "/srv/appdata";
        QTest::newRow("elsewhere config folder") << false << ""
                                                 << "/cfg"
                                                 << "/cfg";
        // With neither variable nor config folder, the last resort is ".config" below the home
        // folder.
        QTest::newRow("elsewhere no config folder") << false << ""
                                                    << ""
                                                    << "/home/anna/.config";
    }
    void appdata()
    {
        QFETCH(bool, windows);
        QFETCH(QString, env);
        QFETCH(QString, config);
        QFETCH(QString, expected);
        QCOMPARE(platform::appdata_dir_for(windows ? Os::windows : Os::other, env, "/home/anna", config),
                 expected);
    }

    void drive_candidates()
    {
        // The lists are compared in order, so the E: drive has to stay ahead of C:.
        QCOMPARE(platform::fixed_drive_candidates_for(Os::windows), (QStringList{"E:\\codex", "C:\\codex"}));
        QCOMPARE(platform::fixed_drive_candidates_for(Os::other), QStringList{});
    }

    void same_path_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("on_windows");
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("identical") << "/r/AGENTS.md"
                                   << "/r/AGENTS.md" << true << true;
        QTest::newRow("letter case") << "E:/Codex/AGENTS.md"
                                     << "e:/codex/agents.md" << true << false;
        QTest::newRow("backslashes and case") << "E:\\Codex\\p\\AGENTS.md"
                                              << "e:/codex/P/agents.md" << true << false;
        // The test creates none of these folders, so ".." has to be resolved from the text:
        // "/r/p/../AGENTS.md" becomes "/r/AGENTS.md".
        QTest::newRow("dot segments") << "/r/p/../AGENTS.md"
                                      << "/r/AGENTS.md" << true << true;
        QTest::newRow("different file") << "C:\\codex\\a.md"
                                        << "C:\\codex\\b.md" << false << false;
        // Ignoring case must reach beyond ASCII: here both the folder and the file differ in an
        // umlaut's case.
        QTest::newRow("umlaut case") << "C:/Ü/ä.md"
                                     << "c:/ü/Ä.md" << true << false;
    }
    void same_path()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, on_windows);
        QFETCH(bool, elsewhere);
        QCOMPARE(platform::same_path_for(Os::windows, a, b), on_windows);
        QCOMPARE(platform::same_path_for(Os::other, a, b), elsewhere);
    }

    void ui_language_data()
    {
        QTest::addColumn<uint>("langid");
        QTest::addColumn<QString>("expected");
        // The low ten bits of a language id hold the primary language, the bits above them the
        // region. 0x0407, 0x0807 and 0x0C07 all leave 0x07, German, so the three regions give the
        // same answer.
        QTest::newRow("de-DE") << 0x0407u << "de";
        QTest::newRow("de-AT") << 0x0C07u << "de";
        QTest::newRow("de-CH") << 0x0807u << "de";
        QTest::newRow("en-US") << 0x0409u << "";
        QTest::newRow("en-GB") << 0x0809u << "";
        // The low ten bits of 0x0107 are 0x107, not 0x07. A rule that looked at the low byte alone
        // would take this id for German.
        QTest::newRow("7 in the low byte only") << 0x0107u << "";
    }
    void ui_language()
    {
        QFETCH(uint, langid);
        QFETCH(QString, expected);
        QCOMPARE(platform::ui_language_from_langid(langid), expected);
    }

    void line_ends()
    {
        QCOMPARE(platform::line_end_for(Os::windows), QStringLiteral("\r\n"));
        QCOMPARE(platform::line_end_for(Os::other), QStringLiteral("\n"));
#ifdef Q_OS_WIN
        // encode_text takes no system argument and follows the host, so the expected bytes are
        // chosen when the test is compiled.
        QCOMPARE(encode_text("a\nb\n"), QByteArray("a\r\nb\r\n"));
#else
        QCOMPARE(encode_text("a\nb\n"), QByteArray("a\nb\n"));
#endif
    }

    // A file written on Windows reads like the same file written here.
    void windows_written_file_reads_as_lf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("AGENTS.md");
        QFile file(path);
        // Opened without QIODevice::Text, so the "\r\n" below reaches the disk unchanged on any
        // host.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# Regeln\r\n- Keine PowerShell-Skripte ausfuehren.\r\n\r\n- Tests zuerst schreiben, dann "
                   "bauen.\r\n");
        file.close();
        const QString text = read_text(path);
        QCOMPARE(text, QStringLiteral("# Regeln\n- Keine PowerShell-Skripte ausfuehren.\n\n- Tests zuerst "
                                      "schreiben, dann bauen.\n"));
        const QList<MeaningfulLine> lines = meaningful_lines(text);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first().number, 2);
        QCOMPARE(lines.first().text, QStringLiteral("- Keine PowerShell-Skripte ausfuehren."));
        QCOMPARE(lines.last().number, 4);
    }

    void data_folder_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build folder: data beside the program")
            << QStringList{"bin/assets", "bin/internal", "share/leitkern/assets"} << "bin"
            << "bin";
        // Either data folder beside the program is enough; "assets" may be missing.
        QTest::newRow("only internal beside the program") << QStringList{"bin/internal"} << "bin"
                                                          << "bin";
        QTest::newRow("installed tree")
            << QStringList{"bin", "share/leitkern/assets", "share/leitkern/internal"} << "bin"
            << "share/leitkern";
        // Without data in either place the answer falls back to the program's own folder, not to
        // an empty path.
        QTest::newRow("no data anywhere") << QStringList{"bin", "share"} << "bin"
                                          << "bin";
    }
    void data_folder()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& folder : folders)
            QVERIFY(QDir(dir.path()).mkpath(folder));
        // The paths are compared as text, so "bin/../share/leitkern" would fail although it names
        // the expected folder.
        QCOMPARE(platform::data_dir_for_program_dir(dir.filePath(program)), dir.filePath(expected));
    }

#ifdef Q_OS_LINUX
    // The thread that asks is lowered (to nice 10 at least), and a thread it starts
    // inherits it; others are not.
    void lowered_priority_is_the_threads_own()
    {
        // Plain ints are enough here: each is written by one thread and read after that thread, or
        // the one that joined it, has been joined.
        int lowered = 0;
        int child = 0;
        int other = 0;
        std::thread background([&] {
            platform::lower_this_thread_priority();
            // On Linux the nice value belongs to the thread, so getpriority is asked with the
            // thread's id and not the process id.
            lowered = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
            std::thread started([&] { child = ::getpriority(PRIO_PROCESS, id_t(::gettid())); });
            started.join();
        });
        background.join();
        // Started from the main thread after the lowering, so it shows whether the change spread
        // beyond the background thread. From nice 0, a lowering to 10 has to give lowered 10,
        // child 10, other 0 and here 0.
        std::thread untouched([&] { other = ::getpriority(PRIO_PROCESS, id_t(::gettid())); });
        untouched.join();
        const int here = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        QVERIFY(lowered >= 10);
        // The second condition covers a test run that already starts at nice 10 or more, where
        // lowering need not make a difference.
        QVERIFY(lowered > here || here >= 10);
        QCOMPARE(child, lowered);
        QCOMPARE(other, here);
    }
#endif
};

QTEST_APPLESS_MAIN(TestPlatformRules)
#include "tst_platform_rules.moc"
