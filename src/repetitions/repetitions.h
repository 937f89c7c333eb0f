#pragma once

#include "catalogue/catalogue.h"

#include <QList>
#include <QString>

#include <functional>

namespace leitkern {

enum class RepeatKind { Repeated, Central, Meaning };

// "repeated", "central", "meaning": the data value written to reports.
QString repeat_kind_name(RepeatKind kind);
// The label shown to people, "de" or "en".
QString repeat_kind_label(RepeatKind kind, const QString& lang);

// One project line behind a row.
struct RepeatOccurrence {
    QString project;
    QString path;
    int line = 0;
    QString text;             // the trimmed line as it stands in the file
    double similarity = 1.0;  // of its wording to the centre of a "same meaning" group

    bool operator==(const RepeatOccurrence&) const = default;
};

// A wording of a "same meaning" group; the first one of a group is its centre.
struct RepeatMember {
    QString wording;
    double similarity = 1.0;  // to the centre
    int projects = 0;
    QList<RepeatOccurrence> occurrences;

    bool operator==(const RepeatMember&) const = default;
};

struct RepeatRow {
    QString id;  // stable for the same kind and wording
    RepeatKind kind = RepeatKind::Repeated;
    QString wording;  // the normal form; for a group, its centre's
    int projects = 0;
    QList<RepeatOccurrence> occurrences;  // catalogue order; for a group, all members'
    QList<RepeatMember> members;          // "same meaning" rows only

    bool operator==(const RepeatRow&) const = default;
};

struct RepeatOptions {
    // A line or group must reach this many projects; a line that repeats a central line
    // counts from min_central_projects on.
    int min_projects = 2;
    int min_central_projects = 1;
    // Which rows are made: those by wording ("repeated", "central") and those by meaning.
    // The grouping by meaning is most of the work, so a caller that shows no such rows
    // saves it.
    bool by_wording = true;
    bool by_meaning = true;
    // Whether occurrences carry the text of their line; a report of paths and line numbers
    // saves a string for each of a large root's million lines.
    bool occurrence_texts = true;
    // Whether the members of a "same meaning" row list their own occurrences (the window
    // and the lift offer a member's most common text); reports name members without them,
    // and a large root's groups hold a quarter of a million lines.
    bool member_occurrences = true;
    // Called once, on the thread that runs the analysis, with the rows by wording in their
    // final order as soon as they are made, before the grouping by meaning: a window can
    // show them early. Not called without rows by wording or when rows by meaning are
    // not asked for either (then they are the whole answer anyway).
    std::function<void(QList<RepeatRow>)> wording_rows_ready;
};

// The repetitions among the project files of a catalogue: lines that several projects
// carry but no central file, project lines equal to a central line, and groups of
// different wordings with the same meaning. Ordered by projects (most first), then by the
// code points of the wording, then repeated, central, meaning.
QList<RepeatRow> repeat_rows(const Catalogue& catalogue, const RepeatOptions& options = {});

// First 12 hex digits of SHA-1 over the kind name, a line feed and the wording.
QString repeat_row_id(RepeatKind kind, const QString& wording);

}  // namespace leitkern
