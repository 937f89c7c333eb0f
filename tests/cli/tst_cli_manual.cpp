/*
 * Compares the manual pages in docs/man with the tables and texts the programs are built from, so
 * that a new command, option or version cannot be forgotten in the documentation. page_text turns
 * a page's source into plain words first, because the markup would otherwise split or disguise
 * option names. The tests then search that text for the version, for the commands from
 * cli::commands() and for the options in gui_help_text().
 */
#include "app/command_line.h"
#include "app/constants.h"
#include "cli/commands.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace leitkern;

namespace {

// The page as a reader sees its words: font changes dropped, escapes turned into characters.
QString page_text(const QString& name)
{
    QFile file(QStringLiteral(LEITKERN_SOURCE_DIR "/docs/man/") + name);
    // An unreadable page gives an empty text, which the tests then report as missing content.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    // Font changes and escaped hyphens can sit inside an option: "\fB\-\-root\fR" has to become
    // "--root" before contains can find it.
    text.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.replace(QStringLiteral("\\(:u"), QStringLiteral("ü"));
    return text;
}

}  // namespace

// The manual pages follow the programs: every subcommand and option, the same version.
class TestCliManual : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pages_carry_the_version_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("leitkern") << "leitkern.1";
        QTest::newRow("leitkern-cli") << "leitkern-cli.1";
    }
    void pages_carry_the_version()
    {
        QFETCH(QString, page);
        const QString text = page_text(page);
        QVERIFY2(!text.isEmpty(), qPrintable(page));
        QVERIFY(text.startsWith(QStringLiteral(".TH ")));
        // Only the first line, the .TH header, is searched, so a version mentioned further down
        // does not count.
        QVERIFY2(text.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("Leitkern ") + APP_VERSION),
                 qPrintable(text.section(QLatin1Char('\n'), 0, 0)));
    }

    void cli_page_lists_every_subcommand()
    {
        const QStringList lines = page_text(QStringLiteral("leitkern-cli.1")).split(QLatin1Char('\n'));
        for (const cli::Command& command : cli::commands()) {
            // The entry's heading line follows ".TP" and starts with the subcommand's name.
            QString heading;
            // Starts at 1 because the line before is inspected as well.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Field 1 is the second word, since the line begins with a formatting request: in
                // ".B list" it is "list".
                if (lines[i - 1] == QLatin1String(".TP") &&
                    lines[i].section(QLatin1Char(' '), 1, 1) == command.name)
                    heading = lines[i];
            }
            QVERIFY2(!heading.isEmpty(), qPrintable(command.name));
            for (const QString& option : command.options)
                QVERIFY2(heading.contains(option), qPrintable(command.name + QLatin1Char(' ') + option));
            // The description of --help opens the entry (up to its first ";" or ",").
            const QString description =
                command.description.section(QRegularExpression(QStringLiteral("[;,]")), 0, 0);
            // The lines are joined with blanks so that a description wrapped over two lines of the
            // page is still found.
            QVERIFY2(lines.join(QLatin1Char(' ')).contains(description), qPrintable(description));
        }
    }

    void gui_page_lists_every_option()
    {
        const QString text = page_text(QStringLiteral("leitkern.1"));
        // Accepts both kinds of line end in the help text.
        const QStringList help = gui_help_text().split(QRegularExpression(QStringLiteral("\r?\n")));
        int options = 0;
        for (const QString& line : help) {
            if (!line.startsWith(QLatin1String("  -")))
                continue;
            ++options;
            // "  --root <Ordner>    Anweisungsordner fuer diesen Start setzen."
            const QString description = line.mid(21).chopped(1);
            // The description begins at index 21: two blanks, fifteen characters of "--root
            // <Ordner>" and four blanks. Chopping one character drops the full stop, so the page
            // may continue the sentence.
            QVERIFY2(text.contains(description), qPrintable(description));
            for (const QString& option :
                 line.left(21).split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts)) {
                // The left column also holds placeholders such as "<Ordner>"; only words that
                // begin with "-" or "/" are options.
                if (option.startsWith(QLatin1Char('-')) || option.startsWith(QLatin1Char('/')))
                    QVERIFY2(text.contains(option), qPrintable(option));
            }
        }
        // Guards against a changed help layout, with which the loop would match no line and check
        // nothing. A new option line means raising this number.
        QCOMPARE(options, 3);
    }
};

QTEST_GUILESS_MAIN(TestCliManual)
#include "tst_cli_manual.moc"
