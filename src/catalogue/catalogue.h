#pragma once

#include "app/work_progress.h"
#include "catalogue/hash_slots.h"
#include "catalogue/text.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leitkern {

inline constexpr qint64 MAX_BYTES = 250000;
// Central files larger than this are listed with an empty text and a note, not analysed.
inline constexpr qint64 CENTRAL_MAX_BYTES = 4000000;
inline const QString CENTRAL_PROJECT = QStringLiteral("Leitkerne");

struct RootFile {
    QString name;
    QString group;
};
const QList<RootFile>& ROOT_FILES();
const QStringList& SEARCH_SUBDIRS();
const QStringList& SKIP_DIRS();

// A meaningful line of a record. Its text (trimmed) is kept as a place in the record's text
// rather than as a copy: a large root has about a million of them.
struct CompareLine {
    bool same = false;
    int number = 0;
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const CompareLine&) const = default;
};

struct InstructionRecord {
    QString path;
    QString title;
    QString project;
    QString group;
    QString text;
    // Absent for central files until a save or reload computes it, and for project files
    // of a Deferred build until asked for.
    std::optional<QList<CompareLine>> compare;
    // Set when the file is listed but was not read (a central file over CENTRAL_MAX_BYTES);
    // `text` is then empty and must not be saved over the file.
    QString not_read_reason;

    bool is_central() const { return project == CENTRAL_PROJECT; }
    // The text of one of this record's compare lines.
    QStringView line_text(const CompareLine& line) const
    {
        return QStringView(text).mid(line.start, line.length);
    }
};

bool is_instruction_file(const QString& path);
QString _kind(const QString& path);
QStringList discover_project_paths(const QString& root);

// The in-memory catalogue of one instruction root.
struct Catalogue {
    QList<InstructionRecord> records;
    QSet<QString> central_index;

    int index_of(const QString& path) const;  // by path text; -1 when absent
};

InstructionRecord _record(const QString& path, const QString& project, const QString& group,
                          const QString& text);
// A set of normal forms in an open-addressing table: the lookup of every meaningful line
// of a refresh hashes a few words of the form and compares it once, where a node-based
// set would chase pointers and hash it a byte at a time.
template <typename Char> class FormSet {
public:
    void insert(std::basic_string<Char> form);
    bool contains(std::basic_string_view<Char> form) const;

private:
    static std::uint64_t hash(std::basic_string_view<Char> form);
    // A bit of `present_` for a form, from its length and its first and last eight bytes.
    static std::size_t glance(std::basic_string_view<Char> form);

    std::vector<std::basic_string<Char>> forms_;
    HashSlots slots_;
    // Most lines asked about are not in the set; a bit that a glance at the form finds
    // clear tells so without hashing the whole form and reading the table.
    static constexpr std::size_t GLANCE_BITS = 1 << 16;
    std::vector<std::uint64_t> present_ = std::vector<std::uint64_t>(GLANCE_BITS / 64);
};

// The central index in the forms the normal forms are made in, so that marking a line
// needs neither a QString of its normal form nor Qt's string hash: forms that lie below
// U+0100 as one byte per character, the others as code points. Built once per refresh
// and then only read, by any number of threads.
class CentralLookup {
public:
    explicit CentralLookup(const QSet<QString>& central_index);
    // A form below U+0100, as bytes.
    bool contains_latin1(std::string_view normal) const { return latin1_.contains(normal); }
    // A form with a character beyond U+00FF, as code points.
    bool contains_wide(std::u32string_view normal) const { return points_.contains(normal); }

private:
    FormSet<char> latin1_;
    FormSet<char32_t> points_;
};

// The normal forms of a file's compare lines, one after another without a string object
// each: a form below U+0100 as its bytes in `bytes` (whichever way it was made), any
// other in `wide`. So one text has one representation, and equal forms compare as bytes.
struct CompareForms {
    struct Ref {
        std::size_t offset = 0;  // into `bytes`, or the index into `wide`
        std::size_t length = 0;  // bytes; 0 for a wide form
        bool wide = false;
    };
    std::string bytes;
    std::vector<Ref> refs;
    std::vector<QString> wide;

    void add_bytes(std::string_view form)
    {
        refs.push_back({bytes.size(), form.size(), false});
        bytes += form;
    }
};

// With `forms`, each compare line's normal form is appended to it as well.
QList<CompareLine> _compare_lines(const QString& text, const CentralLookup& central,
                                  CompareForms* forms = nullptr);
QList<CompareLine> _compare_lines(const QString& text, const QSet<QString>& central_index);
// What a build fills in. Whole-root reports that read only the texts (the audit, the
// contradiction rules) skip the compare lines and the central index, the larger part of
// the work after reading. The window shows one file's compare lines at a time, so it
// builds `Deferred`: texts and the central index, and a project record gets its compare
// lines when they are first asked for (ensure_compare_lines).
enum class CatalogueContent { Full, Deferred, TextsOnly };

// A pass that runs over the project files while they are read (the contradiction rules
// of `leitkern-cli issues`): each file is visited on the thread that read it, while its
// text is still in the cache, and a file the pass has no further use for is listed with an
// empty text, so its memory serves the next file instead of fresh pages.
struct ProjectVisitor {
    // Once, on the calling thread, after the central files are read: those records and the
    // number of project files about to be read.
    std::function<void(const QList<InstructionRecord>& central, qsizetype project_files)> start;
    // For each project file, by its place among the project files, with its record, or
    // null when the file could not be read (it is left out); any thread, any order. False:
    // the record keeps no text.
    std::function<bool(qsizetype place, const InstructionRecord* record)> visit;
    // Optional, asked before a project file read is decoded, with its bytes: false lists
    // the file with an empty text, undecoded (visit still sees it).
    std::function<bool(qsizetype place, QByteArrayView bytes)> wants_text;
    // Optional, on the calling thread, for each project file in catalogue order, once it
    // and every file before it were visited. What it throws ends the build and is thrown
    // again by _build_data.
    std::function<void(qsizetype place)> taken;
};

// Appends the root's files to `catalogue` (callers clear it first where needed). False when
// `progress` stopped the build; `catalogue` then holds part of the root and is to be dropped.
bool _build_data(Catalogue& catalogue, const QString& root, CatalogueContent content = CatalogueContent::Full,
                 const WorkProgress& progress = {}, const ProjectVisitor& visitor = {});
Catalogue build_catalogue(const QString& root, CatalogueContent content = CatalogueContent::Full);

// Whether a project record still lacks the compare lines a Deferred build leaves out.
bool compare_lines_pending(const InstructionRecord& record);
// Gives the record at `index` its compare lines if they are pending.
void ensure_compare_lines(Catalogue& catalogue, int index);

// The catalogue as `leitkern-cli list` prints it (the JSON array and a line end), handed
// to `write` in pieces, so the answer never exists as one document.
void write_catalogue_json(const Catalogue& catalogue, const std::function<void(const QByteArray&)>& write);
// The same for the root as it is read: each record's JSON is made on the thread that read
// the file and written, on the calling thread, once the records before it are; no text is
// kept. What `write` throws ends the run and is thrown again here.
void stream_catalogue_json(const QString& root, const std::function<void(const QByteArray&)>& write);

// Finds the record for a FILE argument: absolute path equality (case-insensitive on Windows).
int find_record(const Catalogue& catalogue, const QString& file);

}  // namespace leitkern
