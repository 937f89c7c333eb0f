/*
 * Holds the instruction root of the process and finds, restores and stores it. At start,
 * initialize_root takes the folder named in the settings file, else the best-scored candidate,
 * else a folder under the home directory or the working folder. set_instruction_root replaces the
 * value later and can write it to the settings file, which is read anew on each query. The store
 * paths are computed from the root's text on request, so they follow a changed root only when
 * asked for again.
 */
#include "app/settings.h"

#include "app/clock.h"
#include "app/constants.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace leitkern {

namespace {

// Returns a reference to the one stored value; setters assign through it. Being local to the
// function, the string is constructed on first use, whatever the order of static initialisation.
QString& root_value()
{
    static QString root;
    return root;
}

bool& root_from_cli_value()
{
    static bool value = false;
    return value;
}

QString join(const QString& base, const QString& name)
{
    return platform::native_path(QDir(base).filePath(name));
}

// Absolute form with symbolic links resolved one component at a time, for paths that need
// not exist. ".." leaves the folder reached so far, so after a link it leaves the link's
// target, not the folder that holds the link. Components that do not exist are kept as they
// stand; a chain of links that does not end is left unresolved.
QString resolve_path(const QString& path, int links_followed = 0)
{
    QString text = QDir::fromNativeSeparators(path);
    // The working folder is only put in front, without cleaning the text: cleanPath would drop
    // ".." together with the name before it, although that name may be a link.
    if (QDir::isRelativePath(text))
        text = QDir::fromNativeSeparators(QDir::currentPath()) + QLatin1Char('/') + text;
    // UNC names keep the plain textual form: their first two components are no folders.
    if (text.startsWith(QLatin1String("//")))
        return QDir::cleanPath(text);
    const qsizetype first_slash = text.indexOf(QLatin1Char('/'));
    QString resolved = text.left(first_slash + 1);  // "/" or "C:/"
    const QString top = resolved;
    const QStringList parts = text.mid(first_slash + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // ".." at the top stays at the top. Elsewhere the textual parent is enough, because
            // the links in the part reached so far have already been replaced by their targets.
            if (resolved != top)
                resolved = QFileInfo(resolved).path();
            continue;
        }
        const QString next = resolved.endsWith(QLatin1Char('/'))
                                 ? QString(resolved + part)
                                 : QString(resolved + QLatin1Char('/') + part);
        const QFileInfo info(next);
        // The count grows with nesting, not with each link in a path, so several separate links
        // are all followed. Two links that point at each other stop at depth 40, and the link's
        // own path is then kept.
        if (info.isSymLink() && links_followed < 40) {
            const QString target = info.symLinkTarget();
            if (!target.isEmpty()) {
                // The target replaces everything reached so far, and is itself resolved because it
                // may run through further links. The remaining components are then appended to it.
                resolved = resolve_path(target, links_followed + 1);
                continue;
            }
        }
        resolved = next;
    }
    return resolved;
}

bool is_folder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Characters, not UTF-16 units: a name outside the Basic Multilingual Plane must not make a
// candidate look longer than it is.
qsizetype code_point_length(const QString& text)
{
    return text.toUcs4().size();
}

}  // namespace

RootPaths root_paths(const QString& root)
{
    RootPaths paths;
    paths.root = root;
    paths.correction_dir =
        join(join(root, QStringLiteral("versionierung")), QStringLiteral("leitkerne-korrekturen"));
    paths.correction_history = join(paths.correction_dir, QStringLiteral("korrekturen.json"));
    paths.correction_config = join(paths.correction_dir, QStringLiteral("config.json"));
    paths.review_status_file = join(paths.correction_dir, QStringLiteral("review_status.json"));
    paths.correction_backups = join(paths.correction_dir, QStringLiteral("backups"));
    paths.correction_notes = join(paths.correction_dir, QStringLiteral("notizen"));
    return paths;
}

QString APP_DIR()
{
    return platform::native_path(platform::app_dir());
}

QString APPDATA_DIR()
{
    return platform::native_path(platform::appdata_dir());
}

QString APP_CONFIG_DIR()
{
    return join(APPDATA_DIR(), APP_CONFIG_DIR_NAME);
}

QString APP_CONFIG_FILE()
{
    return join(APP_CONFIG_DIR(), QStringLiteral("config.json"));
}

// The reference shows the live value: a caller that keeps it sees later changes by
// set_instruction_root, so copy the string where the old root is still needed.
const QString& ROOT()
{
    return root_value();
}

bool ROOT_FROM_CLI()
{
    return root_from_cli_value();
}

void set_root_from_cli(bool value)
{
    root_from_cli_value() = value;
}

// A snapshot by value, which does not change when the root is replaced afterwards.
RootPaths current_paths()
{
    return root_paths(ROOT());
}

QString expand_user(const QString& path)
{
    if (path == QLatin1String("~"))
        return platform::native_path(platform::home_dir());
    // Only the user's own home is expanded; "~name/x" stays as it is. mid(1) keeps the separator,
    // so with the home "/home/u" the path "~/x" becomes "/home/u/x".
    if (path.startsWith(QLatin1String("~/")) || path.startsWith(QLatin1String("~\\")))
        return platform::native_path(platform::home_dir()) + path.mid(1);
    return path;
}

ordered_json read_app_config()
{
    // Strict UTF-8: a byte-order mark is not allowed in the settings format, so it makes the
    // file invalid like any other stray byte.
    StoreJson config = read_store_json(APP_CONFIG_FILE(), false, false);
    if (config.state != StoreJson::State::Valid)
        return ordered_json::object();
    return std::move(config.value);
}

void save_app_config(const QString& root)
{
    make_dirs(APP_CONFIG_DIR());
    ordered_json config = ordered_json::object();
    // Read directly and not through read_app_config, which returns an empty object for a missing
    // and a damaged file alike; here the damaged one has to be set aside before writing.
    const StoreJson stored = read_store_json(APP_CONFIG_FILE(), false, false);
    if (stored.state == StoreJson::State::Valid)
        config = stored.value;
    else if (stored.state == StoreJson::State::Damaged)
        set_damaged_aside(APP_CONFIG_FILE());
    // Only these two keys are replaced; other entries of a valid settings file are written back
    // with them.
    config["instruction_root"] = platform::native_path(root).toStdString();
    config["saved_at"] = iso_timestamp(now_local()).toStdString();
    QString text = dump_json(config);
    text.replace(QLatin1Char('\n'), platform::native_line_end());
    write_file_atomic(APP_CONFIG_FILE(), text.toUtf8());
}

std::optional<QString> path_from_config()
{
    const ordered_json config = read_app_config();
    const auto it = config.find("instruction_root");
    if (it == config.end())
        return std::nullopt;
    const ordered_json& value = *it;
    QString text;
    // This and the next two tests treat null, false, 0 and an empty string, array or object as no
    // configured root.
    if (value.is_null() || (value.is_boolean() && !value.get<bool>()))
        return std::nullopt;
    if (value.is_number() && value.get<double>() == 0.0)
        return std::nullopt;
    if ((value.is_array() || value.is_object() || value.is_string()) && value.empty())
        return std::nullopt;
    if (value.is_string()) {
        text = QString::fromStdString(value.get<std::string>());
        if (text.isEmpty())
            return std::nullopt;
    } else if (value.is_boolean()) {
        // Values that are not strings are turned into text and then pass the same folder test as a
        // string, so they count only if a folder of that name exists.
        text = QStringLiteral("True");
    } else {
        text = dump_json(value);
    }
    // A file name cannot contain a null character, so such a text is rejected before the file
    // system is asked.
    if (text.contains(QChar(u'\0')))
        return std::nullopt;
    text = expand_user(text);
    if (!is_folder(text))
        return std::nullopt;
    return text;
}

// Rates how much a folder looks like an instruction root, from its direct entries only. Each
// central name present gives 3 points, each known file name 2, and each other file with "anweis"
// in its stem 1. The lists are counted separately, so a file named in both earns 5.
// instruction_root_candidates drops folders that score 0.
int instruction_root_score(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists() || !info.isDir())
        return 0;
    int score = 0;
    const QDir dir(folder);
    for (const QString& name : CENTRAL_FILE_NAMES)
        if (QFileInfo::exists(dir.filePath(name)))
            score += 3;
    // A folder that may be entered but not listed keeps the points from the lookups by name above.
    if (!info.isReadable())
        return score;
    static const QStringList known = {
        QStringLiteral("fueralle.md"),       QStringLiteral("app-bauen.md"),
        QStringLiteral("webseite-bauen.md"), QStringLiteral("agents.md"),
        QStringLiteral("arbeitsregeln.md"),
    };
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // Pipes, sockets, devices and dangling links are listed as system entries but are
        // no files (a link to a file is one).
        if (!entry.isFile())
            continue;
        const QString name = entry.fileName().toLower();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // Only the last extension is cut off, and a leading dot starts none: "anweisung.v2.md"
        // gives "anweisung.v2", while ".anweisung" stays whole.
        const QString stem = dot > 0 ? name.left(dot) : name;
        if (known.contains(name))
            score += 2;
        else if (stem.contains(QLatin1String("anweis")))
            score += 1;
    }
    return score;
}

QStringList candidate_dirs_from(const QString& path)
{
    const QFileInfo info(path);
    // For a file or a path that does not exist, the walk starts at the folder containing it.
    QString base = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    base = QDir::cleanPath(base);
    QStringList out;
    // Lists the folder and then each parent, nearest first: "/home/u/p", "/home/u", "/home", "/".
    // The top folder is its own parent, which ends the loop.
    while (true) {
        out << platform::native_path(base);
        const QString parent = QFileInfo(base).path();
        if (parent == base || parent.isEmpty() || parent == QLatin1String("."))
            break;
        base = parent;
    }
    return out;
}

QStringList instruction_root_candidates()
{
    QStringList raw;
    // The order of collection matters: it decides between candidates equal in score and length, so
    // these variables win over the folders added below.
    for (const char* name : {"CODEX_INSTRUCTIONS_ROOT", "CODEX_ROOT", "CODEX_WORKSPACE"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            raw << value;
    }
    raw << candidate_dirs_from(QDir::currentPath());
    raw << candidate_dirs_from(platform::app_dir());
    raw << platform::fixed_drive_candidates();
    raw << QDir(platform::home_dir()).filePath(QStringLiteral("Documents/Codex"));
    raw << QDir(platform::home_dir()).filePath(QStringLiteral(".codex"));

    struct Candidate {
        QString path;
        int score;
        qsizetype length;
    };
    QList<Candidate> accepted;
    QSet<QString> keys;
    for (const QString& entry : raw) {
        // Resolving links first gives a folder reached by several routes one text, so the key
        // below recognises it as the same.
        const QString path = platform::native_path(resolve_path(expand_user(entry)));
        const QString key = path.toLower();
        if (keys.contains(key))
            continue;
        const int score = instruction_root_score(path);
        if (score <= 0)
            continue;
        // Stored only after the score test, so a spelling that scores 0 does not block a later one
        // that differs in case and does qualify.
        keys.insert(key);
        accepted.append({path, score, code_point_length(path)});
    }
    // Higher score first, then the shorter path: with equal scores "/a/b" (4 characters) comes
    // before "/a/b/c" (6). The sort must be stable to keep the collection order for remaining
    // ties.
    std::stable_sort(accepted.begin(), accepted.end(), [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.length < b.length;
    });
    QStringList out;
    for (const Candidate& c : accepted)
        out << c.path;
    return out;
}

QString selection_start_dir()
{
    if (const auto configured = path_from_config())
        return *configured;
    const QStringList candidates = instruction_root_candidates();
    if (!candidates.isEmpty())
        return candidates.first();
    const QDir home(platform::home_dir());
    // Reached only when no candidate scored; the first existing folder is taken, from the most
    // specific to the home directory itself.
    for (const QString& candidate : {home.filePath(QStringLiteral("Documents/Codex")),
                                     home.filePath(QStringLiteral("Documents")), home.path()}) {
        if (is_folder(candidate))
            return platform::native_path(candidate);
    }
    return platform::native_path(QDir::currentPath());
}

Result<void> set_instruction_root(const QString& path, bool save)
{
    // The path is not checked for existence. It is assigned before saving, so the new root holds
    // even when the settings cannot be written.
    root_value() = expand_user(path);
    if (!save)
        return {};
    try {
        save_app_config(root_value());
    } catch (const FileError& e) {
        return Result<void>::failure(e.message());
    }
    return {};
}

void initialize_root()
{
    if (const auto configured = path_from_config())
        root_value() = *configured;
    else
        root_value() = selection_start_dir();
    // Clears the command-line mark, so set_root_from_cli(true) takes lasting effect only when
    // called after this function. The root settled here is not written to the settings file.
    root_from_cli_value() = false;
}

}  // namespace leitkern
