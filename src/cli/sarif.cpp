/*
 * Turns contradiction findings and audit rows into SARIF 2.1.0 logs. Both public functions first
 * make the root absolute, then build a rules array and a results array, and hand them to one
 * shared wrapper that adds the tool description and the base URI. Results refer to rules by
 * position, so the rules array has to keep the order in which the indices were given out. File
 * paths pass through one helper that decides between a URI relative to the root and an absolute
 * one. Contradiction evidence carries only line numbers, so a small lookup class first finds the
 * file each line came from.
 */
#include "cli/sarif.h"

#include "app/constants.h"
#include "catalogue/text.h"
#include "contrast/contrast.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace leitkern::cli {

namespace {

// Used both as the key of the base URI in the run and as the `uriBaseId` of each relative
// location; a viewer can resolve the locations only while the two are the same string.
const QString SRCROOT = QStringLiteral("%SRCROOT%");

ordered_json text_object(const QString& text)
{
    ordered_json object;
    object["text"] = to_std(text);
    return object;
}

// A relative root is taken from the current directory. Only the text of the path is cleaned:
// symbolic links are not resolved, so a file reached by another route counts as outside the root.
QString absolute_root(const QString& root)
{
    return QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

// An artifact location: relative to %SRCROOT% for files below the root, else an absolute
// file URI. Every segment is percent-encoded, so blanks, "%" and umlauts stay valid URIs.
ordered_json artifact_location(const QString& abs_root, const QString& path)
{
    // Brought to the same form as the root, since the relative path is computed from the two
    // strings.
    const QString absolute = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    const QString relative = QDir(abs_root).relativeFilePath(absolute);
    ordered_json location;
    // With the root /a/b, the file /a/b/x.md gives "x.md" and stays relative, while /a/c.md gives
    // "../c.md" and becomes a file URI. On Windows a file on another drive has no relative path
    // and comes back absolute, which the last test catches.
    if (relative.isEmpty() || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative)) {
        location["uri"] = to_std(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded));
        return location;
    }
    // The slash is exempt from encoding, so folders stay separate segments: "regeln/a b.md"
    // becomes "regeln/a%20b.md".
    location["uri"] = to_std(QString::fromLatin1(QUrl::toPercentEncoding(relative, "/")));
    location["uriBaseId"] = to_std(SRCROOT);
    return location;
}

// A finding about a whole file points at its first line: code-scanning views want a region.
ordered_json physical_location(const QString& abs_root, const QString& path, int line = 1)
{
    ordered_json region;
    region["startLine"] = line;
    ordered_json physical;
    physical["artifactLocation"] = artifact_location(abs_root, path);
    physical["region"] = std::move(region);
    ordered_json location;
    location["physicalLocation"] = std::move(physical);
    return location;
}

ordered_json rule_json(const QString& id, const QString& title, const QString& help, const QString& level)
{
    ordered_json rule;
    rule["id"] = to_std(id);
    rule["shortDescription"] = text_object(title);
    rule["help"] = text_object(help);
    ordered_json configuration;
    configuration["level"] = to_std(level);
    rule["defaultConfiguration"] = std::move(configuration);
    return rule;
}

// Wraps both arrays into a log with a single run. The rules must arrive in the order the
// `ruleIndex` values of the results assume.
ordered_json sarif_log(const QString& abs_root, ordered_json rules, ordered_json results)
{
    ordered_json driver;
    driver["name"] = "leitkern-cli";
    driver["version"] = to_std(APP_VERSION);
    driver["informationUri"] = to_std(WEBSITE_URL);
    driver["rules"] = std::move(rules);
    ordered_json tool;
    tool["driver"] = std::move(driver);

    ordered_json base;
    base["uri"] = to_std(QUrl::fromLocalFile(abs_root + QLatin1Char('/')).toString(QUrl::FullyEncoded));
    ordered_json bases;
    bases[to_std(SRCROOT)] = std::move(base);

    ordered_json run;
    run["tool"] = std::move(tool);
    run["originalUriBaseIds"] = std::move(bases);
    run["results"] = std::move(results);

    ordered_json log;
    log["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
    log["version"] = "2.1.0";
    log["runs"] = ordered_json::array({std::move(run)});
    return log;
}

// The rule behind an issue: central titles are the rule's own, project titles start with
// "{project}: ".
QString rule_title(const ContradictionIssue& issue)
{
    // With the scope "Foo", the project title "Foo: Doppelte Regel" yields "Doppelte Regel", so
    // the same finding in several projects shares one rule.
    const QString prefix = issue.scope + QStringLiteral(": ");
    if (issue.kind == ISSUE_KIND_PROJECT && issue.title.startsWith(prefix))
        return issue.title.mid(prefix.size());
    return issue.title;
}

// The kind in front keeps a central and a project rule of the same title apart. The rest derives
// from the title, so rewording a title changes the id by which a viewer recognises the rule.
QString rule_id(const ContradictionIssue& issue)
{
    return issue.kind + QLatin1Char('/') + slugify(rule_title(issue));
}

// Evidence entries name a line number but not the file: the file is the one among the
// candidates (the project file, or the central files) whose line of that number holds the
// entry's text.
class EvidenceFiles {
public:
    // Keeps a reference only: the record list must outlive this object and stay unchanged, as the
    // split lines are cached.
    explicit EvidenceFiles(const QList<InstructionRecord>& records) : records_(records) {}

    struct Line {
        QString path;  // empty when no candidate holds the line
        int number = 0;
    };

    // `previous` is the location of the entry before, in the same issue.
    Line locate(const ContradictionIssue& issue, const QString& entry, const Line& previous)
    {
        Line line;
        // For "Zeile 12: Text" the colon is at 8, so the two characters from 6 give the number 12
        // and the text starts at 10. Only the first ": " separates; later ones belong to the text.
        const qsizetype colon = entry.indexOf(QStringLiteral(": "));
        if (!entry.startsWith(QStringLiteral("Zeile ")) || colon < 0)
            return line;
        bool ok = false;
        line.number = entry.mid(6, colon - 6).toInt(&ok);
        // Numbers start at 1; a zero or negative one would index before the first line below.
        if (!ok || line.number <= 0)
            return {};
        const QString text = entry.mid(colon + 2);
        QStringList matches;
        for (const InstructionRecord& record : records_) {
            const bool candidate =
                issue.kind == ISSUE_KIND_PROJECT ? json_path(record) == issue.side_a : record.is_central();
            if (!candidate)
                continue;
            // This reference points into the cache and holds only until the next insertion, so it
            // must not be kept beyond this pass.
            const QStringList& lines = lines_of(record);
            // The size test has to come first, as it guards the index. The whole trimmed line must
            // equal the entry's text; an entry holding just part of a line finds no file.
            if (line.number <= lines.size() && trim_space(lines[line.number - 1]) == text)
                matches << record.path;
        }
        // The number stays set here, so callers must judge success by the path alone.
        if (matches.isEmpty())
            return line;
        // A rule lists one file's lines in rising order, then the next file's: a number that
        // does not rise starts the next file. Among equal lines this keeps each file's run.
        if (matches.contains(previous.path) && line.number > previous.number)
            line.path = previous.path;
        else if (matches.size() > 1 && matches.first() == previous.path)
            line.path = matches[1];
        else
            line.path = matches.first();
        return line;
    }

private:
    static QString json_path(const InstructionRecord& record) { return path_to_json(record.path); }

    const QStringList& lines_of(const InstructionRecord& record)
    {
        // Splits a record's text once per path, however many entries are looked up in it.
        auto it = lines_.find(record.path);
        if (it == lines_.end())
            it = lines_.insert(record.path, split_lines(record.text));
        return *it;
    }

    const QList<InstructionRecord>& records_;
    QHash<QString, QStringList> lines_;
};

// Uses the full title: for a project issue it still names the project, which the shared rule title
// leaves out.
QString issue_message(const ContradictionIssue& issue)
{
    return issue.title + QStringLiteral(".\n") + issue.side_a + QLatin1Char('\n') + issue.side_b;
}

}  // namespace

ordered_json issues_sarif(const QList<ContradictionIssue>& issues, const QList<InstructionRecord>& records,
                          const QString& root)
{
    const QString abs_root = absolute_root(root);
    EvidenceFiles evidence_files(records);
    ordered_json rules = ordered_json::array();
    // Maps a rule id to its position in `rules`.
    QHash<QString, int> rule_index;
    ordered_json results = ordered_json::array();
    for (const ContradictionIssue& issue : issues) {
        const QString id = rule_id(issue);
        if (!rule_index.contains(id)) {
            // Must run before the push: the current size is the position the new rule is about to
            // take, 0 for the first. The rule's help is the recommendation of the first issue that
            // brings it in; later issues with the same id add only results.
            rule_index.insert(id, static_cast<int>(rules.size()));
            rules.push_back(
                rule_json(id, rule_title(issue), issue.recommendation, QStringLiteral("warning")));
        }
        ordered_json locations = ordered_json::array();
        // Starts afresh for each issue, so the order of lines in one issue does not steer the file
        // choice in the next.
        EvidenceFiles::Line previous;
        for (const QString& entry : issue.evidence) {
            const EvidenceFiles::Line line = evidence_files.locate(issue, entry, previous);
            // An entry without a file is skipped and leaves `previous` alone, so the next entry is
            // compared with the last one located.
            if (line.path.isEmpty())
                continue;
            locations.push_back(physical_location(abs_root, line.path, line.number));
            previous = line;
        }
        // Without a located evidence line the file to be changed stands for the issue.
        if (locations.empty() && !issue.target_paths.isEmpty())
            locations.push_back(physical_location(abs_root, issue.target_paths.first()));

        ordered_json properties;
        properties["issue_id"] = to_std(issue.id);
        properties["scope"] = to_std(issue.scope);
        properties["action"] = to_std(issue.action);

        ordered_json result;
        result["ruleId"] = to_std(id);
        result["ruleIndex"] = rule_index.value(id);
        result["level"] = "warning";
        result["message"] = text_object(issue_message(issue));
        result["locations"] = std::move(locations);
        result["properties"] = std::move(properties);
        results.push_back(std::move(result));
    }
    return sarif_log(abs_root, std::move(rules), std::move(results));
}

// Both rules are listed even when no row refers to them, which keeps their indices fixed. Rows
// with any other light produce no result.
ordered_json audit_sarif(const QList<AuditRow>& rows, const QString& root)
{
    const QString abs_root = absolute_root(root);
    struct LightRule {
        Light ampel;
        QString rule_id;
        QString level;
    };
    // The position here doubles as the `ruleIndex` written below, so the two rules must be pushed
    // in this same order: red 0, yellow 1.
    const QList<LightRule> lights = {
        {Light::Red, QStringLiteral("audit/ampel-rot"), QStringLiteral("error")},
        {Light::Yellow, QStringLiteral("audit/ampel-gelb"), QStringLiteral("warning")},
    };
    ordered_json rules = ordered_json::array();
    rules.push_back(rule_json(
        lights[0].rule_id,
        QStringLiteral("Ampel rot: möglicher Bedeutungsverlust oder kritische Details prüfen."),
        QStringLiteral("Die Datei im Tab Gegenüberstellen öffnen, die kritischen Zeilen mit der perfekten "
                       "Fassung vergleichen und fehlende Details ergänzen."),
        lights[0].level));
    rules.push_back(
        rule_json(lights[1].rule_id, QStringLiteral("Ampel gelb: zusätzliche Regeln rechts."),
                  QStringLiteral("Die Zusätze der perfekten Fassung im Tab Gegenüberstellen prüfen "
                                 "und übernehmen oder bewusst verwerfen."),
                  lights[1].level));

    ordered_json results = ordered_json::array();
    for (const AuditRow& row : rows) {
        for (int i = 0; i < lights.size(); ++i) {
            if (row.ampel != lights[i].ampel)
                continue;
            ordered_json properties;
            properties["project"] = to_std(row.project);
            properties["review"] = to_std(row.review);
            properties["coverage"] = row.coverage;
            properties["critical"] = row.critical;
            properties["right_only"] = row.right_only;

            ordered_json result;
            result["ruleId"] = to_std(lights[i].rule_id);
            result["ruleIndex"] = i;
            result["level"] = to_std(lights[i].level);
            // The percent sign after %2 is followed by a comma, not a digit, so it stays literal:
            // a coverage of 80 reads "80%".
            result["message"] = text_object(QStringLiteral("Ampel %1: Original abgedeckt %2%, kritisch %3.")
                                                .arg(to_text(row.ampel))
                                                .arg(row.coverage)
                                                .arg(row.critical));
            result["locations"] = ordered_json::array({physical_location(abs_root, row.path)});
            result["properties"] = std::move(properties);
            results.push_back(std::move(result));
        }
    }
    return sarif_log(abs_root, std::move(rules), std::move(results));
}

}  // namespace leitkern::cli
