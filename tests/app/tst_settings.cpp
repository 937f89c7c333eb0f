/*
 * Checks how the instruction root is found, stored and read back: folders are scored by the files
 * in them, the configuration file is read leniently and written in an exact layout, and candidates
 * from the environment are ranked. The code under test works on process-wide state, namely the
 * environment, the working folder, the current root and the clock. initTestCase therefore empties
 * the surroundings once before the other tests run. Each test then sets what it needs through
 * local helper objects and removes what it leaves in the shared home folder.
 */
#include "support/env_var.h"
#include "support/fifo.h"
#include "support/temp_root.h"

#include "app/clock.h"
#include "app/platform.h"
#include "app/settings.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace leitkern;

class TestSettings : public QObject {
    Q_OBJECT

private:
    // Serves as both program folder and working folder, so relative paths in the configuration are
    // resolved in here.
    QTemporaryDir app_dir_;
    // Shared by all tests of the class. Folders created in it have to be removed again, or a later
    // test would find them as start folders.
    QTemporaryDir home_;

private Q_SLOTS:
    void initTestCase()
    {
        // Candidates come from the working folder and the program folder too: point both
        // at empty folders so only what a test creates can score.
        platform::set_app_dir_for_tests(app_dir_.path());
        QDir::setCurrent(app_dir_.path());
        qputenv("HOME", home_.path().toUtf8());
        // Values inherited from the shell that starts the test would otherwise add candidates of
        // their own.
        for (const char* name : {"CODEX_INSTRUCTIONS_ROOT", "CODEX_ROOT", "CODEX_WORKSPACE"})
            qunsetenv(name);
    }

    // The rows show how a score adds up: a central name that is present gives 3, and a regular
    // file with a known name gives 2 more. "AGENTS.md" as a file therefore scores 5, as a folder
    // or a pipe 3. "arbeitsregeln.md" is known but not central and scores 2.
    void score_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty folder") << QStringList{} << 0;
        QTest::newRow("only AGENTS.md") << QStringList{"AGENTS.md"} << 5;
        QTest::newRow("only arbeitsregeln.md") << QStringList{"arbeitsregeln.md"} << 2;
        QTest::newRow("document named like an instruction") << QStringList{"Meine-Anweisung.docx"} << 1;
        QTest::newRow("upper-case known name") << QStringList{"ARBEITSREGELN.MD"} << 2;
        // Seven central names give 21 for being present; the other 9 points come from the file
        // part. That is less than 7 times 2, so not every central name earns the full file points.
        QTest::newRow("all seven central files") << QStringList{"AGENTS.md",
                                                                "APP-BAUEN.md",
                                                                "WEBSEITE-BAUEN.md",
                                                                "FUERALLE.MD",
                                                                "TRAY_WIN32_TK_DEBUGGING.md",
                                                                "orvik_drift_setup_anweisung.txt",
                                                                "versionen.txt"}
                                                 << 30;
        QTest::newRow("central name as a folder counts only once") << QStringList{"AGENTS.md/"} << 3;
        QTest::newRow("subfolders are not looked into") << QStringList{"sub/AGENTS.md"} << 0;
        // target.bin earns nothing itself, so the 2 points come from the link's name together with
        // the regular file behind it.
        QTest::newRow("link to a file counts as the file")
            << QStringList{"target.bin", "link:arbeitsregeln.md"} << 2;
        QTest::newRow("dangling link is no file") << QStringList{"dangling:arbeitsregeln.md"} << 0;
        QTest::newRow("dangling link is no central file") << QStringList{"dangling:AGENTS.md"} << 0;
        // Its name would count on a regular file, so the zero comes from the file type alone.
        QTest::newRow("named pipe is no file") << QStringList{"pipe:anweisung.md"} << 0;
        QTest::newRow("named pipe with a central name") << QStringList{"pipe:AGENTS.md"} << 3;
    }
    void score()
    {
        QFETCH(QStringList, files);
        QFETCH(int, expected);
        TempRoot root;
        for (const QString& f : files) {
            // Takes what follows the last colon: "link:arbeitsregeln.md" gives "arbeitsregeln.md",
            // and an entry without a prefix stays whole.
            const QString name = f.section(':', -1);
            // The row has to list target.bin as well, otherwise this link would dangle and score
            // nothing.
            if (f.startsWith("link:"))
                QVERIFY(QFile::link(root.file("target.bin"), root.file(name)));
            else if (f.startsWith("dangling:"))
                QVERIFY(QFile::link(root.file("missing.bin"), root.file(name)));
            else if (f.startsWith("pipe:"))
                LEITKERN_MAKE_FIFO(root.file(name));
            else if (f.endsWith('/'))
                root.mkdir(f);
            else
                root.write(f, "x");
        }
        QCOMPARE(instruction_root_score(root.path()), expected);
    }

    void score_of_missing_or_file_is_zero()
    {
        TempRoot root;
        const QString file = root.write("AGENTS.md", "x");
        // The path given is itself a file with a central name. The score looks for entries inside
        // a folder, so the name of the path must not count.
        QCOMPARE(instruction_root_score(file), 0);
        QCOMPARE(instruction_root_score(root.file("missing")), 0);
    }

    void unusable_settings_count_as_empty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        // The length is passed because the data starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe", 4);
        // Apart from the mark in front this is a valid setting, and "/tmp" usually exists, so a
        // reader that skipped the mark would return a folder.
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{\"instruction_root\": \"/tmp\"}");
        QTest::newRow("array") << QByteArray("[\"/tmp\"]");
        QTest::newRow("invalid json") << QByteArray("{\"instruction_root\": ");
        // 0xFC is "ü" in Latin-1 but cannot stand in UTF-8, so the whole file counts as unusable,
        // not just the one string.
        QTest::newRow("invalid utf-8 inside string") << QByteArray("{\"a\": \"\xfc\"}");
        // Four MiB of digits: a large input that is no object at its top level.
        QTest::newRow("huge non-object") << QByteArray(4 * 1024 * 1024, '7');
    }
    void unusable_settings_count_as_empty()
    {
        QFETCH(QByteArray, bytes);
        // Has to exist before the configuration paths are asked for, as the file below is written
        // to whatever they name.
        TempSettings settings;
        QDir().mkpath(APP_CONFIG_DIR());
        QFile f(APP_CONFIG_FILE());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QVERIFY(read_app_config().empty());
        QVERIFY(!path_from_config());
    }

    // Null, false, zero and empty values count as no setting at all. Text counts only if it names
    // an existing folder, so a deleted folder and a file are refused too.
    void configured_root_values_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("configured");
        QTest::newRow("null") << QByteArray("{\"instruction_root\": null}") << false;
        QTest::newRow("false") << QByteArray("{\"instruction_root\": false}") << false;
        QTest::newRow("zero") << QByteArray("{\"instruction_root\": 0}") << false;
        QTest::newRow("empty string") << QByteArray("{\"instruction_root\": \"\"}") << false;
        QTest::newRow("empty array") << QByteArray("{\"instruction_root\": []}") << false;
        QTest::newRow("empty object") << QByteArray("{\"instruction_root\": {}}") << false;
        QTest::newRow("missing member") << QByteArray("{\"other\": 1}") << false;
        QTest::newRow("existing folder") << QByteArray("{\"instruction_root\": \"@ROOT@\"}") << true;
        QTest::newRow("deleted folder") << QByteArray("{\"instruction_root\": \"@ROOT@/gone\"}") << false;
        QTest::newRow("a file") << QByteArray("{\"instruction_root\": \"@ROOT@/AGENTS.md\"}") << false;
    }
    void configured_root_values()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, configured);
        TempSettings settings;
        TempRoot root;
        root.write("AGENTS.md", "x");
        // The folder's name is known only at run time, so the rows carry a placeholder. The
        // replaced bytes are also what the file must still hold at the end.
        json.replace("@ROOT@", root.path().toUtf8());
        QDir().mkpath(APP_CONFIG_DIR());
        QFile f(APP_CONFIG_FILE());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        const auto result = path_from_config();
        QCOMPARE(result.has_value(), configured);
        if (configured)
            QCOMPARE(*result, root.path());
        // Reading never repairs or rewrites the file.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), json);
    }

    void configured_root_text_forms_data()
    {
        // Values other than strings are used through their text form; relative paths are
        // taken from the working folder (the empty program folder here).
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("folder");  // created before reading; empty: none
        QTest::addColumn<QString>("expected");
        // The number 5 becomes the text "5" and names a folder in the working folder. The result
        // stays relative, as it was written.
        QTest::newRow("number") << QByteArray("5") << "5"
                                << "5";
        // The text form of true has a capital letter, so the folder must be called "True" on file
        // systems that tell case apart.
        QTest::newRow("true") << QByteArray("true") << "True"
                              << "True";
        QTest::newRow("relative text") << QByteArray("\"rel/ordner\"") << "rel/ordner"
                                       << "rel/ordner";
        // No folder to create, as the home folder exists already. The empty entry also keeps the
        // cleanup below from removing it.
        QTest::newRow("home folder") << QByteArray("\"~\"") << QString() << "@HOME@";
        QTest::newRow("below the home folder") << QByteArray("\"~/Anweisungen\"") << "@HOME@/Anweisungen"
                                               << "@HOME@/Anweisungen";
        QTest::newRow("blank text names no folder") << QByteArray("\"   \"") << QString() << QString();
        // The folder "5" does exist, so a reader that cut the text at the NUL would find it. The
        // expected result is no folder.
        QTest::newRow("NUL in the text") << QByteArray("\"5\\u0000\"") << "5" << QString();
    }
    void configured_root_text_forms()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        TempSettings settings;
        folder.replace("@HOME@", home_.path());
        expected.replace("@HOME@", home_.path());
        // QDir leaves an absolute path as it is, so this one call creates folders in the working
        // folder as well as those below the home folder.
        if (!folder.isEmpty())
            QVERIFY(QDir(app_dir_.path()).mkpath(folder));
        QDir().mkpath(APP_CONFIG_DIR());
        QFile f(APP_CONFIG_FILE());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"instruction_root\": " + value + "}");
        f.close();
        const std::optional<QString> result = path_from_config();
        // Cleans up before the comparison, because a failed QCOMPARE returns at once and would
        // leave the folder to later rows. For "rel/ordner" the first part, "rel", is removed with
        // all it holds.
        if (folder.startsWith(home_.path()))
            QDir(folder).removeRecursively();
        else if (!folder.isEmpty())
            QDir(QDir(app_dir_.path()).filePath(folder.section('/', 0, 0))).removeRecursively();
        QCOMPARE(result.value_or(QString()), expected);
    }

    void save_writes_exact_layout_and_keeps_other_members()
    {
        TempSettings settings;
        // A fixed clock makes the saved time a known text. The guard in the next line resets the
        // clock even when a check returns early.
        set_clock_for_tests([] { return QDateTime(QDate(2026, 6, 5), QTime(14, 3, 22)); });
        const auto restore_clock = qScopeGuard([] { set_clock_for_tests({}); });
        QDir().mkpath(APP_CONFIG_DIR());
        {
            // The block closes the file, and so flushes it, before save_app_config reads it.
            QFile f(APP_CONFIG_FILE());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"theme\": \"klassisch\", \"saved_at\": \"alt\", \"zahl\": [1, 2]}");
        }
        save_app_config(QStringLiteral("/daten/anweisungen"));
        QFile f(APP_CONFIG_FILE());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Members keep their places: "saved_at" gets its new value where it stood, the unknown
        // members stay, and "instruction_root" is added at the end. The file ends without a line
        // break.
        QCOMPARE(f.readAll(), QByteArray("{\n"
                                         "  \"theme\": \"klassisch\",\n"
                                         "  \"saved_at\": \"2026-06-05T14:03:22\",\n"
                                         "  \"zahl\": [\n"
                                         "    1,\n"
                                         "    2\n"
                                         "  ],\n"
                                         "  \"instruction_root\": \"/daten/anweisungen\"\n"
                                         "}"));
    }

    void save_into_fresh_folder_has_four_lines()
    {
        TempSettings settings;
        set_clock_for_tests([] { return QDateTime(QDate(2026, 6, 5), QTime(14, 3, 22)); });
        const auto restore_clock = qScopeGuard([] { set_clock_for_tests({}); });
        // The folder does not have to exist for the root to be set. Passing true also writes the
        // configuration file, which is read back below.
        const Result<void> stored = set_instruction_root(QStringLiteral("/ordner/mit/ü"), true);
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        QCOMPARE(ROOT(), QStringLiteral("/ordner/mit/ü"));
        QFile f(APP_CONFIG_FILE());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // In a new file "instruction_root" comes before "saved_at", and "ü" is written as UTF-8
        // and not as an escape.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("{\n  \"instruction_root\": \"/ordner/mit/ü\",\n"
                                "  \"saved_at\": \"2026-06-05T14:03:22\"\n}"));
    }

    void root_dependent_paths()
    {
        const RootPaths p = root_paths(QStringLiteral("/r"));
        QCOMPARE(p.correction_dir, QStringLiteral("/r/versionierung/leitkerne-korrekturen"));
        QCOMPARE(p.correction_history,
                 QStringLiteral("/r/versionierung/leitkerne-korrekturen/korrekturen.json"));
        QCOMPARE(p.review_status_file,
                 QStringLiteral("/r/versionierung/leitkerne-korrekturen/review_status.json"));
        QCOMPARE(p.correction_backups, QStringLiteral("/r/versionierung/leitkerne-korrekturen/backups"));
        QCOMPARE(p.correction_notes, QStringLiteral("/r/versionierung/leitkerne-korrekturen/notizen"));
        QCOMPARE(p.correction_config, QStringLiteral("/r/versionierung/leitkerne-korrekturen/config.json"));
    }

    void ancestors_nearest_first()
    {
        TempRoot root;
        const QString file = root.write("a/b/datei.md", "x");
        // For a file the list starts at the folder that holds it, for a folder at the folder
        // itself. From there it climbs to "/".
        const QStringList dirs = candidate_dirs_from(file);
        QCOMPARE(dirs.first(), root.file("a/b"));
        QCOMPARE(dirs.at(1), root.file("a"));
        QCOMPARE(dirs.last(), QStringLiteral("/"));
        QCOMPARE(candidate_dirs_from(root.file("a")).first(), root.file("a"));
    }

    void candidates_order_and_keys()
    {
        TempRoot base;
        base.write("long-name-root/AGENTS.md", "x");  // 5
        base.write("short/AGENTS.md", "x");           // 5, shorter path
        base.write("best/AGENTS.md", "x");
        base.write("best/APP-BAUEN.md", "x");  // 10
        // Gives the common parent of the three folders a file that earns no points. The expected
        // list has to leave that parent out.
        base.write("datei.md", "x");
        // The variables are set in the reverse of the expected order, so the result must come from
        // the ranking: "best" leads with 10 points, then the shorter of the two paths that have 5.
        EnvVar a("CODEX_INSTRUCTIONS_ROOT", base.file("long-name-root").toUtf8());
        EnvVar b("CODEX_ROOT", base.file("short").toUtf8());
        EnvVar c("CODEX_WORKSPACE", base.file("best").toUtf8());
        const QStringList candidates = instruction_root_candidates();
        QCOMPARE(candidates,
                 (QStringList{base.file("best"), base.file("short"), base.file("long-name-root")}));
    }

    void candidate_length_counts_characters()
    {
        // Two characters outside the Basic Multilingual Plane are four UTF-16 units but two
        // characters: that name is shorter than "bbb" and comes first at equal score.
        TempRoot base;
        const QString wide = QString::fromUcs4(U"\U0001D538\U0001D538");
        base.write("bbb/AGENTS.md", "x");
        base.write(wide + "/AGENTS.md", "x");
        EnvVar a("CODEX_INSTRUCTIONS_ROOT", base.file("bbb").toUtf8());
        EnvVar b("CODEX_ROOT", base.file(wide).toUtf8());
        QCOMPARE(instruction_root_candidates(), (QStringList{base.file(wide), base.file("bbb")}));
    }

    void candidate_parent_of_a_link_is_the_parent_of_its_target()
    {
        // base/link points to base/deep/inner, so base/link/.. is base/deep, which holds the
        // instruction file; read as text it would be base, which holds nothing.
        TempRoot base;
        base.write("deep/AGENTS.md", "x");
        base.mkdir("deep/inner");
        QVERIFY(QFile::link(base.file("deep/inner"), base.file("link")));
        EnvVar a("CODEX_INSTRUCTIONS_ROOT", (base.path() + "/link/..").toUtf8());
        // A longer way to the same folder: link leads to deep/inner, the first ".." to deep, the
        // second to base, and "deep/./" back to deep. Both variables must therefore give a single
        // candidate.
        EnvVar b("CODEX_ROOT", (base.path() + "/link/../../deep/./").toUtf8());
        QCOMPARE(instruction_root_candidates(), QStringList{base.file("deep")});
    }

    void candidate_keys_ignore_case_and_files_never_count()
    {
        TempRoot base;
        base.write("Codex/AGENTS.md", "x");
        base.write("note.txt", "x");
        EnvVar a("CODEX_INSTRUCTIONS_ROOT", base.file("note.txt").toUtf8());
        EnvVar b("CODEX_ROOT", base.file("Codex").toUtf8());
        // Another spelling of the folder in CODEX_ROOT; the list must hold it once.
        EnvVar c("CODEX_WORKSPACE", base.file("Codex/../Codex").toUtf8());
        QCOMPARE(instruction_root_candidates(), QStringList{base.file("Codex")});
    }

    void start_dir_falls_back_to_home()
    {
        TempSettings settings;
        QCOMPARE(instruction_root_candidates(), QStringList{});
        // Each folder created below moves the start one step deeper, from the home folder to
        // "Documents" and then to "Documents/Codex".
        QCOMPARE(selection_start_dir(), home_.path());
        QDir(home_.path()).mkpath("Documents");
        QCOMPARE(selection_start_dir(), QDir(home_.path()).filePath("Documents"));
        QDir(home_.path()).mkpath("Documents/Codex");
        QCOMPARE(selection_start_dir(), QDir(home_.path()).filePath("Documents/Codex"));
        // The home folder is shared, so it is left as it was found.
        QDir(QDir(home_.path()).filePath("Documents")).removeRecursively();
    }

    void initialize_prefers_configured_root()
    {
        TempSettings settings;
        TempRoot configured;
        TempRoot scored;
        scored.write("AGENTS.md", "x");
        // The folder to be configured is empty and scores nothing. With no setting stored yet, the
        // first initialize_root has to choose the scored one.
        EnvVar a("CODEX_ROOT", scored.path().toUtf8());
        initialize_root();
        QCOMPARE(ROOT(), scored.path());
        set_instruction_root(configured.path(), true);
        // Passing false changes the current root but not the file. The next initialize_root must
        // drop "/elsewhere" and read the stored folder again.
        set_instruction_root(QStringLiteral("/elsewhere"), false);
        initialize_root();
        QCOMPARE(ROOT(), configured.path());
        QVERIFY(!ROOT_FROM_CLI());
    }
};

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
