#include "catalogue/catalogue.h"

#include "app/file_error.h"
#include "app/ordered_work.h"
#include "app/platform.h"
#include "catalogue/text_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <numeric>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace leitkern {

const QList<RootFile>& ROOT_FILES()
{
    static const QList<RootFile> files = {
        {QStringLiteral("AGENTS.md"), QStringLiteral("Globale Arbeitsregeln")},
        {QStringLiteral("APP-BAUEN.md"), QStringLiteral("Windows-App und Release")},
        {QStringLiteral("WEBSEITE-BAUEN.md"), QStringLiteral("Oeffentliche Webseiten")},
        {QStringLiteral("FUERALLE.MD"), QStringLiteral("Allgemeine Restfaelle")},
        {QStringLiteral("TRAY_WIN32_TK_DEBUGGING.md"), QStringLiteral("Tray/Tk/Win32")},
        {QStringLiteral("orvik_drift_setup_anweisung.txt"), QStringLiteral("Orvik Setup")},
        {QStringLiteral("versionen.txt"), QStringLiteral("Versionen")},
    };
    return files;
}

const QStringList& SEARCH_SUBDIRS()
{
    static const QStringList dirs = {
        QStringLiteral("internal"), QStringLiteral("Internal"), QStringLiteral("_internal"),
        QStringLiteral("docs"),     QStringLiteral("Docs"),
    };
    return dirs;
}

const QStringList& SKIP_DIRS()
{
    static const QStringList dirs = {
        QStringLiteral(".git"),          QStringLiteral(".venv"),       QStringLiteral("backup-vorher"),
        QStringLiteral("dist"),          QStringLiteral("runs"),        QStringLiteral("venv"),
        QStringLiteral("build"),         QStringLiteral("cache"),       QStringLiteral("posts"),
        QStringLiteral("backup"),        QStringLiteral("backups"),     QStringLiteral("exports"),
        QStringLiteral("notused"),       QStringLiteral("release"),     QStringLiteral("__pycache__"),
        QStringLiteral("alteversion"),   QStringLiteral("local_state"), QStringLiteral("node_modules"),
        QStringLiteral("versionierung"),
    };
    return dirs;
}

namespace {

struct NameParts {
    QString name;  // lower-cased file name
    QString stem;  // lower-cased name without the last extension
    QString ext;   // lower-cased last extension with its dot, or empty
};

NameParts name_parts_of_name(const QString& file_name)
{
    NameParts parts;
    parts.name = lower_text(file_name);
    // Like a path's suffix: a leading dot alone does not start an extension.
    const int dot = parts.name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        parts.stem = parts.name.left(dot);
        parts.ext = parts.name.mid(dot);
    } else {
        parts.stem = parts.name;
    }
    return parts;
}

NameParts name_parts(const QString& path)
{
    return name_parts_of_name(QFileInfo(path).fileName());
}

[[maybe_unused]] const QDir::Filters ALL_ENTRIES =
    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

QString join(const QString& base, const QString& name)
{
    // An empty root is the working folder, as QDir reads it; never the top of the drive.
    if (base.isEmpty())
        return name;
    if (base.endsWith(QLatin1Char('/')) || base.endsWith(QDir::separator()))
        return base + name;
    return base + QDir::separator() + name;
}

struct FolderEntry {
    QString name;
    bool is_dir = false;   // a folder or a link to one
    bool is_link = false;  // a symbolic link, whatever it points to
    bool is_file = false;  // a regular file or a link to one
#ifdef Q_OS_UNIX
    QByteArray native;  // the name as the file system spells it
#endif
};

#ifdef Q_OS_UNIX
// A folder held open while it is listed and its entries are examined: every further call
// names an entry relative to it, so the kernel does not walk the whole path again for
// each of the thousands of files of a root.
class OpenFolder {
public:
    OpenFolder(int parent, const QByteArray& name)
        : fd_(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~OpenFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // The entries in name order, as QDir lists them with ALL_ENTRIES. The file type comes
    // with the listing, so only links and file systems without types cost a metadata call.
    QList<FolderEntry> entries()
    {
        QList<FolderEntry> entries;
        if (fd_ < 0)
            return entries;
        for_each_entry([&](const char* name, unsigned char type) {
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                return;
            FolderEntry item;
            item.native = QByteArray(name);
            item.name = QFile::decodeName(item.native);
            struct stat info;
            if (type == DT_UNKNOWN) {
                if (::fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    return;
                type = S_ISLNK(info.st_mode)   ? DT_LNK
                       : S_ISDIR(info.st_mode) ? DT_DIR
                       : S_ISREG(info.st_mode) ? DT_REG
                                               : 0;
            }
            if (type == DT_LNK) {
                item.is_link = true;
                if (::fstatat(fd_, name, &info, 0) == 0) {
                    item.is_dir = S_ISDIR(info.st_mode);
                    item.is_file = S_ISREG(info.st_mode);
                }
            } else {
                item.is_dir = type == DT_DIR;
                item.is_file = type == DT_REG;
            }
            entries.append(std::move(item));
        });
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        return entries;
    }

private:
    // Calls entry(name, type) for every entry of the folder. Linux lists straight from the
    // descriptor: opendir would first ask the kernel three more times about a descriptor
    // opened as a folder already, and a root has thousands of folders at a few
    // microseconds a call.
    template <typename Entry> void for_each_entry(Entry&& entry)
    {
#ifdef __linux__
        thread_local std::vector<char> buffer(32 * 1024);
        while (true) {
            const ssize_t got = ::getdents64(fd_, buffer.data(), buffer.size());
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* item = reinterpret_cast<const dirent64*>(buffer.data() + at);
                entry(item->d_name, item->d_type);
                at += item->d_reclen;
            }
        }
#else
        const int listed = ::dup(fd_);
        if (listed < 0)
            return;
        DIR* dir = ::fdopendir(listed);
        if (!dir) {
            ::close(listed);
            return;
        }
        while (const dirent* item = ::readdir(dir))
            entry(item->d_name, item->d_type);
        ::closedir(dir);
#endif
    }

    int fd_ = -1;
};
#endif

QList<FolderEntry> folder_entries(const QString& folder)
{
#ifdef Q_OS_UNIX
    return OpenFolder(AT_FDCWD, QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder)).entries();
#else
    QList<FolderEntry> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(ALL_ENTRIES, QDir::Name);
    for (const QFileInfo& info : infos)
        entries.append({info.fileName(), info.isDir(), info.isSymLink(), info.isFile()});
    return entries;
#endif
}

bool is_skipped_folder(const QString& name)
{
    return name.startsWith(QLatin1Char('.')) || SKIP_DIRS().contains(name.toLower());
}

bool is_instruction_name(const QString& file_name);

#ifdef Q_OS_UNIX
// A file found in `folder` joins the project's files when its name is an instruction
// file's and it is small enough; the name test first, as it needs no metadata call. With
// `sized_when_read`, a regular file is taken without asking for its size: the caller reads
// it and leaves it out when it is too large (a metadata call a file saved).
void keep_if_instruction(const OpenFolder& folder, const FolderEntry& entry, const QString& path,
                         QStringList& kept, bool sized_when_read)
{
    if (!is_instruction_name(entry.name))
        return;
    if (sized_when_read && !entry.is_link) {
        kept << path;
        return;
    }
    // Follows a link, like the size of the file it names; a dangling one is passed over.
    struct stat info;
    if (::fstatat(folder.fd(), entry.native.constData(), &info, 0) == 0 && info.st_size <= MAX_BYTES)
        kept << path;
}

// Top-down walk of one search folder: files from depths 0 to 3, skip folders and dot
// folders dropped, links to folders never entered.
void walk_search_folder(int parent, const QByteArray& native, const QString& folder, int depth,
                        QStringList& kept, bool sized_when_read)
{
    if (depth >= 4)
        return;
    OpenFolder dir(parent, native);
    QList<FolderEntry> subfolders;
    for (FolderEntry& entry : dir.entries()) {
        if (entry.is_dir) {
            if (!entry.is_link && !is_skipped_folder(entry.name))
                subfolders << std::move(entry);
        } else if (entry.is_file) {
            // Pipes, sockets and devices are no instruction files, and reading a pipe would
            // block the start.
            keep_if_instruction(dir, entry, join(folder, entry.name), kept, sized_when_read);
        }
    }
    for (const FolderEntry& sub : subfolders)
        walk_search_folder(dir.fd(), sub.native, join(folder, sub.name), depth + 1, kept, sized_when_read);
}

// The instruction files of one project folder, in the order they are found.
QStringList project_files(const QString& project_path, bool sized_when_read)
{
    QStringList kept;
    OpenFolder project(AT_FDCWD, QFile::encodeName(project_path));
    if (!project.is_open())
        return kept;
    const QList<FolderEntry> entries = project.entries();
    for (const FolderEntry& entry : entries)
        if (entry.is_file)
            keep_if_instruction(project, entry, join(project_path, entry.name), kept, sized_when_read);
    for (const QString& sub : SEARCH_SUBDIRS()) {
        // Asking the kernel for a folder the listing has under no spelling is wasted: most
        // projects have none of them. Any spelling is asked for, as a file system that
        // ignores case finds "Docs" under "docs".
        if (std::none_of(entries.cbegin(), entries.cend(), [&](const FolderEntry& entry) {
                return entry.is_dir && entry.name.compare(sub, Qt::CaseInsensitive) == 0;
            }))
            continue;
        // A folder listed under this very spelling is one (its type came with the listing,
        // a link's from the call that followed it); another spelling is asked for.
        const bool listed = std::any_of(entries.cbegin(), entries.cend(), [&](const FolderEntry& entry) {
            return entry.is_dir && entry.name == sub;
        });
        const QByteArray native = QFile::encodeName(sub);
        struct stat info;
        if (listed || (::fstatat(project.fd(), native.constData(), &info, 0) == 0 && S_ISDIR(info.st_mode)))
            walk_search_folder(project.fd(), native, join(project_path, sub), 0, kept, sized_when_read);
    }
    return kept;
}
#else
void walk_search_folder(const QString& folder, int depth, QStringList& candidates)
{
    if (depth >= 4)
        return;
    QStringList subfolders;
    for (const FolderEntry& entry : folder_entries(folder)) {
        const QString& name = entry.name;
        if (entry.is_dir) {
            if (!entry.is_link && !is_skipped_folder(name))
                subfolders << join(folder, name);
        } else if (entry.is_file) {
            candidates << join(folder, name);
        }
    }
    for (const QString& sub : subfolders)
        walk_search_folder(sub, depth + 1, candidates);
}

QStringList project_files(const QString& project_path, bool)
{
    QStringList candidates;
    for (const FolderEntry& entry : folder_entries(project_path))
        if (entry.is_file)
            candidates << join(project_path, entry.name);
    for (const QString& sub : SEARCH_SUBDIRS()) {
        const QString folder = join(project_path, sub);
        if (QFileInfo(folder).isDir())
            walk_search_folder(folder, 0, candidates);
    }
    QStringList kept;
    for (const QString& candidate : candidates) {
        if (!is_instruction_name(QFileInfo(candidate).fileName()))
            continue;
        const QFileInfo info(candidate);
        if (info.exists() && info.size() <= MAX_BYTES)
            kept << candidate;
    }
    return kept;
}
#endif

// read_text through one buffer per thread: a fresh buffer per file costs page faults
// that take longer than the reading itself. Anything unusual takes the ordinary path,
// which also reports the failure. A regular file over MAX_BYTES is not read: `too_large`
// is then set and the text is empty.
QString read_text_reusing(const QString& path, bool& too_large,
                          const std::function<bool(QByteArrayView)>& decode = {})
{
    too_large = false;
#ifdef Q_OS_UNIX
    thread_local QByteArray buffer;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info;
        bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        if (ok && info.st_size > MAX_BYTES) {
            ::close(fd);
            too_large = true;
            return QString();
        }
        qsizetype size = 0;
        if (ok) {
            // One byte more than the file holds, so the end shows without a second call
            // unless the file grew meanwhile.
            buffer.resize(qsizetype(info.st_size) + 1);
            while (true) {
                if (size == buffer.size())
                    buffer.resize(size * 2);
                const ssize_t got = ::read(fd, buffer.data() + size, size_t(buffer.size() - size));
                if (got < 0) {
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;
                size += got;
                // A regular file read short of the byte asked for beyond its size has
                // ended: the call that would say so is saved.
                if (size == qsizetype(info.st_size) && size < buffer.size())
                    break;
            }
        }
        ::close(fd);
        if (ok) {
            buffer.resize(size);
            if (decode && !decode(buffer))
                return QString();
            return decode_text(buffer);
        }
    }
#endif
    return read_text(path);
}

QString relative_first_component(const QString& root, const QString& path)
{
    // Both sides absolute: a relative root would otherwise name every project after the
    // root's own first folder.
    const QString rel =
        QDir(QFileInfo(root).absoluteFilePath()).relativeFilePath(QFileInfo(path).absoluteFilePath());
    const QString clean = QDir::fromNativeSeparators(rel);
    return clean.section(QLatin1Char('/'), 0, 0);
}

}  // namespace

namespace {

bool is_instruction_name(const QString& file_name)
{
    const NameParts parts = name_parts_of_name(file_name);
    if (parts.ext != QLatin1String(".md") && parts.ext != QLatin1String(".txt"))
        return false;
    static const QStringList names = {
        QStringLiteral("fueralle.md"),       QStringLiteral("app-bauen.md"),
        QStringLiteral("webseite-bauen.md"), QStringLiteral("agents.md"),
        QStringLiteral("arbeitsregeln.md"),
    };
    if (names.contains(parts.name))
        return true;
    return parts.stem.contains(QLatin1String("anweis"));
}

}  // namespace

bool is_instruction_file(const QString& path)
{
    return is_instruction_name(QFileInfo(path).fileName());
}

QString _kind(const QString& path)
{
    const NameParts parts = name_parts(path);
    if (parts.name == QLatin1String("agents.md"))
        return QStringLiteral("Projekt-AGENTS");
    if (parts.name == QLatin1String("arbeitsregeln.md"))
        return QStringLiteral("Arbeitsregeln");
    if (parts.stem.contains(QLatin1String("website")) || parts.stem.contains(QLatin1String("webseite")))
        return QStringLiteral("Website-Anweisung");
    if (parts.stem.contains(QLatin1String("archiv")))
        return QStringLiteral("Archivierungs-Anweisung");
    if (parts.stem.contains(QLatin1String("codex")))
        return QStringLiteral("Codex-Anweisung");
    return QStringLiteral("Anweisung");
}

namespace {

// discover_project_paths; with `sized_when_read`, the caller leaves out files that are too
// large as it reads them (read_text_reusing tells).
QStringList discovered_paths(const QString& root, bool sized_when_read)
{
    const QString base = platform::native_path(root);
    QStringList projects;
    for (const FolderEntry& project : folder_entries(root))
        if (project.is_dir)
            projects << join(base, project.name);

    // The result is sorted by the lowered path. On a case-insensitive file system
    // "internal" and "Internal" are one folder walked twice: of paths that lower alike only
    // the last spelling found is kept, on every platform alike.
    struct Found {
        QStringList paths;
        std::vector<std::u32string> keys;
    };
    // Sorts `found` by its keys, keeping the last found of equal ones (a stable sort keeps
    // them in the order found, so it is the last of its run).
    const auto sort_found = [](Found& found) {
        std::vector<int> order(found.keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return found.keys[size_t(a)] < found.keys[size_t(b)]; });
        Found sorted;
        sorted.paths.reserve(found.paths.size());
        sorted.keys.reserve(found.keys.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (k + 1 < order.size() && found.keys[size_t(order[k])] == found.keys[size_t(order[k + 1])])
                continue;
            sorted.paths << found.paths[order[k]];
            sorted.keys.push_back(std::move(found.keys[size_t(order[k])]));
        }
        found = std::move(sorted);
    };

    // Projects are independent and listing them is mostly waiting on the kernel, so they
    // are examined on all cores, and each sorts its own files.
    std::vector<Found> found(std::size_t(projects.size()));
    compute_in_order(
        projects.size(), 8,
        [&](qsizetype i) {
            Found& item = found[std::size_t(i)];
            item.paths = project_files(projects[i], sized_when_read);
            item.keys.reserve(std::size_t(item.paths.size()));
            for (const QString& path : item.paths) {
                // The code points of lower_text(path), without the string between.
                std::u32string& key = item.keys.emplace_back();
                text_core::append_lower(QStringView(path), key);
            }
            sort_found(item);
        },
        [](qsizetype) {});

    // All paths of a project begin with its lowered folder and a separator, which no other
    // project's do, unless two project folders lower alike: so the projects' files follow
    // each other in the order of those beginnings, each project's files as sorted.
    std::vector<std::u32string> starts(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        text_core::append_lower(QStringView(join(projects[qsizetype(i)], QString())), starts[i]);
    std::vector<int> by_start(found.size());
    std::iota(by_start.begin(), by_start.end(), 0);
    std::sort(by_start.begin(), by_start.end(),
              [&](int a, int b) { return starts[size_t(a)] < starts[size_t(b)]; });
    const bool apart = std::adjacent_find(by_start.begin(), by_start.end(), [&](int a, int b) {
                           return starts[size_t(a)] == starts[size_t(b)];
                       }) == by_start.end();
    if (apart) {
        QStringList sorted;
        for (const int i : by_start)
            sorted << found[size_t(i)].paths;
        return sorted;
    }
    // Two project folders lower alike: all files are sorted together, in the order found.
    Found all;
    for (Found& item : found) {
        all.paths << item.paths;
        std::move(item.keys.begin(), item.keys.end(), std::back_inserter(all.keys));
    }
    sort_found(all);
    return all.paths;
}

}  // namespace

QStringList discover_project_paths(const QString& root)
{
    return discovered_paths(root, false);
}

int Catalogue::index_of(const QString& path) const
{
    for (int i = 0; i < records.size(); ++i)
        if (records[i].path == path)
            return i;
    return -1;
}

InstructionRecord _record(const QString& path, const QString& project, const QString& group,
                          const QString& text)
{
    InstructionRecord record;
    record.path = path;
    record.title = QFileInfo(path).fileName();
    record.project = project;
    record.group = group;
    record.text = text;
    return record;
}

template <typename Char> std::uint64_t FormSet<Char>::hash(std::basic_string_view<Char> form)
{
    return hash_bytes(form.data(), form.size() * sizeof(Char));
}

template <typename Char> std::size_t FormSet<Char>::glance(std::basic_string_view<Char> form)
{
    const std::size_t n = form.size() * sizeof(Char);
    const auto* bytes = reinterpret_cast<const unsigned char*>(form.data());
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::memcpy(&first, bytes, std::min<std::size_t>(n, 8));
    if (n > 8)
        std::memcpy(&last, bytes + n - std::min<std::size_t>(n - 8, 8), std::min<std::size_t>(n - 8, 8));
    const std::uint64_t mixed =
        (first * 0x9E3779B97F4A7C15ull) ^ (last * 0xC2B2AE3D27D4EB4Full) ^ (n * 0x165667B19E3779F9ull);
    return std::size_t(mixed >> 48) & (GLANCE_BITS - 1);
}

template <typename Char> void FormSet<Char>::insert(std::basic_string<Char> form)
{
    const std::size_t bit = glance(form);
    present_[bit / 64] |= std::uint64_t(1) << (bit % 64);
    const auto same = [&](int k) { return forms_[size_t(k)] == form; };
    if (slots_.find_or_add(hash(form), int(forms_.size()), same) == int(forms_.size()))
        forms_.push_back(std::move(form));
}

template <typename Char> bool FormSet<Char>::contains(std::basic_string_view<Char> form) const
{
    const std::size_t bit = glance(form);
    if (!(present_[bit / 64] >> (bit % 64) & 1))
        return false;
    return slots_.find(hash(form), [&](int k) { return forms_[size_t(k)] == form; }) >= 0;
}

template class FormSet<char>;
template class FormSet<char32_t>;

namespace {

// The form below U+0100 as bytes, when it lies there.
bool to_latin1(std::u32string_view points, std::string& out)
{
    out.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i] >= 0x100)
            return false;
        out[i] = char(points[i]);
    }
    return true;
}

}  // namespace

CentralLookup::CentralLookup(const QSet<QString>& central_index)
{
    // Normal forms hold no lone surrogates, so this is the exact inverse of how they were
    // turned into the index's strings.
    std::string latin1;
    for (const QString& form : central_index) {
        std::u32string points = text_core::to_code_points(form);
        if (to_latin1(points, latin1))
            latin1_.insert(latin1);
        else
            points_.insert(std::move(points));
    }
}

QList<CompareLine> _compare_lines(const QString& text, const CentralLookup& central, CompareForms* forms)
{
    QList<CompareLine> out;
    const QStringView whole(text);
    thread_local std::string latin1;
    thread_local std::u32string points;
    text_core::for_each_considered_line(whole, [&](int number, QStringView line, text_core::LineSurvey survey) {
        bool same = false;
        if (text_core::normal_form_latin1_or_points(line, survey, latin1, points)) {
            if (latin1.size() < text_core::MEANINGFUL_MIN_LENGTH)
                return;
            same = central.contains_latin1(latin1);
            if (forms)
                forms->add_bytes(latin1);
        } else {
            if (points.size() < text_core::MEANINGFUL_MIN_LENGTH)
                return;
            // A form made the long way (through a character reference, say) may still lie
            // below U+0100; it is then looked up and kept as bytes, like the others.
            if (to_latin1(points, latin1)) {
                same = central.contains_latin1(latin1);
                if (forms)
                    forms->add_bytes(latin1);
            } else {
                same = central.contains_wide(points);
                if (forms) {
                    forms->refs.push_back({forms->wide.size(), 0, true});
                    forms->wide.push_back(text_core::from_code_points(points));
                }
            }
        }
        out.append({same, number, line.data() - whole.data(), line.size()});
    });
    return out;
}

QList<CompareLine> _compare_lines(const QString& text, const QSet<QString>& central_index)
{
    return _compare_lines(text, CentralLookup(central_index));
}

bool _build_data(Catalogue& catalogue, const QString& root, CatalogueContent content,
                 const WorkProgress& progress, const ProjectVisitor& visitor)
{
    const bool full = content == CatalogueContent::Full;
    const bool indexed = content != CatalogueContent::TextsOnly;
    const QString base = platform::native_path(root);
    for (const RootFile& file : ROOT_FILES()) {
        if (progress && !progress(0, 0))
            return false;
        const QString path = join(base, file.name);
        // Something other than a file under a central name (a folder, a pipe) cannot be read
        // as text; a pipe would even block.
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        if (info.size() > CENTRAL_MAX_BYTES) {
            InstructionRecord record = _record(path, CENTRAL_PROJECT, file.group, QString());
            record.not_read_reason =
                QStringLiteral("%1: Die Datei ist mit %2 Bytes größer als die Grenze von %3 Bytes; sie wird "
                               "aufgeführt, aber nicht eingelesen und nicht ausgewertet.")
                    .arg(platform::native_path(path))
                    .arg(info.size())
                    .arg(CENTRAL_MAX_BYTES);
            catalogue.records.append(std::move(record));
            continue;
        }
        QString text;
        try {
            text = read_text(path);
        } catch (const FileError&) {
            continue;
        }
        catalogue.records.append(_record(path, CENTRAL_PROJECT, file.group, text));
        if (indexed && file.name.toLower() != QLatin1String("versionen.txt"))
            for (const MeaningfulLine& line : meaningful_lines(text))
                catalogue.central_index.insert(line.normalized);
    }
    // Reading, normalising and marking the project files is independent per file once the
    // central index stands, and takes almost all of a refresh, so it is spread over the
    // cores; appending stays in catalogue order on this thread, so the result is the same
    // as a sequential build.
    const QStringList paths = discovered_paths(root, true);
    const CentralLookup central(full ? catalogue.central_index : QSet<QString>());
    if (visitor.start)
        visitor.start(catalogue.records, paths.size());
    // The records are made on the threads that read them.
    using Loaded = std::optional<InstructionRecord>;
    std::vector<Loaded> loaded(static_cast<std::size_t>(paths.size()));
    std::atomic<qsizetype> finished{0};
    std::atomic<bool> stopped{false};
    compute_in_order(
        paths.size(), 1,
        [&](qsizetype i) {
            if (stopped)
                return;
            if (progress && !progress(finished++, paths.size())) {
                stopped = true;
                return;
            }
            QString text;
            bool too_large = false;
            bool unreadable = false;
            try {
                if (visitor.wants_text)
                    text = read_text_reusing(paths[i], too_large, [&](QByteArrayView bytes) {
                        return visitor.wants_text(i, bytes);
                    });
                else
                    text = read_text_reusing(paths[i], too_large);
            } catch (const FileError&) {
                unreadable = true;
            }
            // A file too large was found without its size asked for; it is left out as
            // discovery leaves it out elsewhere.
            if (unreadable || too_large) {
                if (visitor.visit)
                    visitor.visit(i, nullptr);
                return;
            }
            const QString& path = paths[i];
            Loaded& item = loaded[static_cast<std::size_t>(i)];
            item = _record(path, relative_first_component(root, path), _kind(path), std::move(text));
            if (full)
                item->compare = _compare_lines(item->text, central);
            if (visitor.visit && !visitor.visit(i, &*item)) {
                item->text = QString();
                item->compare.reset();
            }
        },
        [&](qsizetype i) {
            if (visitor.taken && !stopped)
                visitor.taken(i);
        });
    if (stopped || (progress && !progress(paths.size(), paths.size())))
        return false;

    catalogue.records.reserve(catalogue.records.size() + paths.size());
    for (Loaded& item : loaded) {
        if (item)
            catalogue.records.append(std::move(*item));
    }
    return true;
}

Catalogue build_catalogue(const QString& root, CatalogueContent content)
{
    Catalogue catalogue;
    _build_data(catalogue, root, content);
    return catalogue;
}

bool compare_lines_pending(const InstructionRecord& record)
{
    return !record.compare && !record.is_central();
}

void ensure_compare_lines(Catalogue& catalogue, int index)
{
    if (index < 0 || index >= catalogue.records.size() || !compare_lines_pending(catalogue.records.at(index)))
        return;
    InstructionRecord& record = catalogue.records[index];
    record.compare = _compare_lines(record.text, catalogue.central_index);
}

int find_record(const Catalogue& catalogue, const QString& file)
{
    const QString wanted = QFileInfo(file).absoluteFilePath();
    for (int i = 0; i < catalogue.records.size(); ++i)
        if (platform::same_path(QFileInfo(catalogue.records[i].path).absoluteFilePath(), wanted))
            return i;
    return -1;
}

}  // namespace leitkern
